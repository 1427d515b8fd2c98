#pragma once
// Message boxes and input boxes. Production code asks through Prompter::instance(),
// so tests can answer from a script instead of showing a window.
#include <QString>

class QWidget;

namespace platform {

// Button sets and icons, summed as the toolkit's message box style.
namespace mb {
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
// Answers.
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}

// The application's title, shown by a message box given none.
QString appTitle();

class Prompter {
public:
    virtual ~Prompter() = default;
    // style = buttons + icon; an empty title shows appTitle(). CR or CR LF break lines.
    virtual int msgBox(const QString& text, int style = mb::OKOnly, const QString& title = QString()) = 0;
    // The typed text, or "" when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString()) = 0;

    static Prompter& instance();
    static void install(Prompter* p); // nullptr restores the Qt prompter
};

// Real modal message and input boxes.
class QtPrompter : public Prompter {
public:
    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
};

}
