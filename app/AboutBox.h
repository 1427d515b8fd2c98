#pragma once
// The about box: title, version, a link to the maker's site and a panel in
// which the credits scroll upwards, pass after pass, until the box closes.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;

namespace platform {
class Surface;
}

// What the program says about itself; shared by the about box and the splash.
namespace AppInfo {
constexpr int Major = 0;
constexpr int Minor = 1;
constexpr int Revision = 0;
QString Title();
QString LegalCopyright();
// "Version " major "." minor "." revision.
QString VersionText();
}

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    ~AboutBox() override;

    // Shows the box modally until it closes, then unloads it; the result is
    // the cancelled flag, always false.
    bool ShowForm(bool sView);

    // Stops everything and hides the box; safe to call more than once.
    void Unload();

    // Handlers, public so the menus and tests can reach them.
    void cmdOK_Click();
    void LabelWebSite_Click();
    void CreditsTimer_Timer();
    // One tick of the credits: a step when more than 25 ms have passed.
    void ScrollTimer_Timer();

    // The credits text: seven lines separated by carriage returns.
    QString CreditsText() const;
    bool Running() const { return running_; }
    bool sView() const { return sView_; }
    // Passes of the credits completed so far.
    int Passes() const { return passes_; }

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* LabelWebSite = nullptr;
    QLabel* picIcon = nullptr;
    QPushButton* cmdOK = nullptr;
    platform::Surface* PictureCredits = nullptr;
    QTimer* CreditsTimer = nullptr;
    QTimer* ScrollTimer = nullptr;

    // The emblem shown at the top left.
    static QImage Emblem();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reject() override;

private:
    void Form_Load();
    void QueryUnload();
    // Starts a pass of the credits on PictureCredits.
    void StartCredits(const QString& text, bool centre);
    void ScrollStep();
    void PassFinished();

    bool sView_ = false;
    bool running_ = false;
    bool cancelled_ = false;
    int passes_ = 0;

    // Scroller state.
    QString creditsText_;
    bool centre_ = true;
    QStringList lines_;
    int nextLine_ = 0;
    QString currentLine_;
    int rectTop_ = 0;
    int lineHeight_ = 0;
    int lastTick_ = 0;
};
