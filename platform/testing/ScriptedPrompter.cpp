/*
 * Records each message and input box, an empty title replaced by appTitle(), and answers from
 * separate queues for buttons and texts, oldest first.
 */
#include "platform/testing/ScriptedPrompter.h"

#include <QtGlobal>

namespace platform::testing {

ScriptedPrompter::ScriptedPrompter()
{
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    Prompter::install(nullptr);
}

int ScriptedPrompter::msgBox(const QString& text, int style, const QString& title)
{
    requests.append({false, text, style, title.isEmpty() ? appTitle() : title});
    if (answers_.isEmpty()) {
        if (strict) qFatal("Unexpected message box: %s", qPrintable(text));
        return mb::OK;
    }
    return answers_.takeFirst();
}

QString ScriptedPrompter::inputBox(const QString& prompt, const QString& title, const QString&)
{
    // Input boxes record style 0; the default text is neither recorded nor returned.
    requests.append({true, prompt, 0, title.isEmpty() ? appTitle() : title});
    if (texts_.isEmpty()) {
        if (strict) qFatal("Unexpected input box: %s", qPrintable(prompt));
        return QString();
    }
    return texts_.takeFirst();
}

}
