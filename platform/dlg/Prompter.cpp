/*
 * Shows the real message and input boxes behind Prompter::instance(), which returns the installed
 * prompter when one is set and a QtPrompter built on first use otherwise. msgBox splits the style
 * into an icon part and a button part, shows a modal box over the active window, and maps the
 * clicked standard button back to an mb answer. inputBox wraps QInputDialog and turns a cancel
 * into an empty string.
 */
#include "platform/dlg/Prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

QString appTitle()
{
    return QStringLiteral("Quorvel");
}

// Null until install() sets it; install(nullptr) brings back the built-in prompter. The installed
// object is not owned here.
static Prompter* g_prompter = nullptr;

Prompter& Prompter::instance()
{
    // Built on the first call and kept for the rest of the program; it answers whenever no
    // prompter is installed.
    static QtPrompter qt;
    return g_prompter ? *g_prompter : qt;
}

void Prompter::install(Prompter* p)
{
    g_prompter = p;
}

int QtPrompter::msgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? appTitle() : title);
    QString t = text;
    // CR LF goes first, then lone CR, so a CR LF pair gives one line break, not two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    box.setText(t);
    // The icon values are multiples of 16 up to 64, so bits 4 to 7 pick the icon: YesNo + Question
    // = 36 gives 0x20, the question icon. Any other value shows no icon.
    switch (style & 0xF0) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Each set lists the toolkit buttons with the answer returned for each one.
    struct B { QMessageBox::StandardButton b; int answer; };
    static const B ok[] = {{QMessageBox::Ok, mb::OK}};
    static const B okCancel[] = {{QMessageBox::Ok, mb::OK}, {QMessageBox::Cancel, mb::Cancel}};
    static const B ari[] = {{QMessageBox::Abort, mb::Abort}, {QMessageBox::Retry, mb::Retry}, {QMessageBox::Ignore, mb::Ignore}};
    static const B ync[] = {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}, {QMessageBox::Cancel, mb::Cancel}};
    static const B yn[] = {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}};
    static const B rc[] = {{QMessageBox::Retry, mb::Retry}, {QMessageBox::Cancel, mb::Cancel}};
    const B* set = ok;
    int n = 1;
    // The low four bits pick the buttons; OKOnly and unknown values keep the single OK.
    switch (style & 0x0F) {
    case mb::OKCancel: set = okCancel; n = 2; break;
    case mb::AbortRetryIgnore: set = ari; n = 3; break;
    case mb::YesNoCancel: set = ync; n = 3; break;
    case mb::YesNo: set = yn; n = 2; break;
    case mb::RetryCancel: set = rc; n = 2; break;
    default: break;
    }
    QMessageBox::StandardButtons all;
    for (int i = 0; i < n; ++i) all |= set[i].b;
    box.setStandardButtons(all);
    // exec() returns the clicked standard button, so it is matched against the set's buttons.
    const int r = box.exec();
    for (int i = 0; i < n; ++i)
        if (set[i].b == r) return set[i].answer;
    // Closing the box counts as its cancel button, or its only button.
    for (int i = 0; i < n; ++i)
        if (set[i].answer == mb::Cancel) return mb::Cancel;
    // No Cancel in the set: the last button answers, so a closed Abort/Retry/Ignore box gives
    // Ignore and a closed Yes/No box gives No.
    return set[n - 1].answer;
}

QString QtPrompter::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), title.isEmpty() ? appTitle() : title, prompt,
                                            QLineEdit::Normal, defaultText, &ok);
    // On cancel the typed text is dropped and a null string comes back.
    return ok ? r : QString();
}

}
