#pragma once
// A prompter for tests: records every request and answers from a queue.
// A request with no queued answer fails the test run loudly.
#include "platform/dlg/Prompter.h"

#include <QList>
#include <QStringList>

namespace platform::testing {

class ScriptedPrompter : public Prompter {
public:
    struct Request {
        bool input = false;
        QString text;
        int style = 0;
        QString title;
    };

    ScriptedPrompter();  // installs itself
    ~ScriptedPrompter() override; // restores the previous prompter

    void answer(int button) { answers_.append(button); }
    void answerText(const QString& text) { texts_.append(text); }

    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;

    QList<Request> requests;
    // When not strict, an unanswered message box gets OK and an input box "".
    bool strict = true;

private:
    QList<int> answers_;
    QStringList texts_;
};

}
