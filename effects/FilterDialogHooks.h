#pragma once
// What the filter dialog needs of the main window, which lives in a higher
// layer: the main window implements this and registers itself at start-up.

class FilterDialogHooks {
public:
    virtual ~FilterDialogHooks() = default;

    // Asks the user for a colour (0x00BBGGRR) starting from colour. True, with
    // the choice written back, when one was chosen; false, colour unchanged,
    // when the user cancelled.
    virtual bool ShowColor(int& colour) = 0;

    // The registered hooks, or nullptr when none are (the colour button then
    // leaves the colour as it is).
    static FilterDialogHooks* instance() { return s_instance; }
    // nullptr unregisters.
    static void install(FilterDialogHooks* hooks) { s_instance = hooks; }

private:
    static inline FilterDialogHooks* s_instance = nullptr;
};
