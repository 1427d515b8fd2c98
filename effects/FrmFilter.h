#pragma once
// The modal "Filter effect" dialog: tries the bitmap effects on a picture,
// with the original on the left and the result on the right, and hands back
// the original (with any results committed through "Copy in Original") on OK.
#include "platform/gdi/Picture.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class ScrolledPicture;

namespace platform {
class Surface;
}

class FrmFilter : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for the picture. Returns true when the user cancelled
    // (pic is then set to no picture) and false after OK (pic then holds the
    // dialog's original picture). A call without a bitmap picture shows
    // nothing and returns true. The dialog is gone when this returns.
    static bool ShowForm(platform::gdi::Picture& pic);

    ~FrmFilter() override;

    // The picture the next run starts from and OK hands back.
    const platform::gdi::Picture& OriginalPicture() const { return m_PictureOrig; }
    // The last run's result (or a copy of the original before any run).
    const platform::gdi::Picture& WorkPicture() const { return m_TmpPic; }
    // The colour the edge effects are given (0x00BBGGRR).
    int SwatchColor() const;
    // The run's progress as the engine last wrote it.
    int Progress() const { return m_Progress; }

    // Esc presses Cancel, and only while Cancel can be pressed.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit FrmFilter(QWidget* owner);

    void Form_Load();
    void Open(const platform::gdi::Picture& pic);

    void Combo1_Click();
    void Combo2_Click();
    void CommandEffect_Click();
    void ComCancelFilter_Click();
    void Command4_Click();
    void Command5_Click();
    void ComOK_Click();
    void ComCancel_Click();
    void HScroll1_Change(int value);
    void Timer1_Timer();
    void ScrolledWindow1_Scroll(short& h, short& v);
    void ScrolledWindow2_Scroll(short& h, short& v);

    void RunFilter(int effect, int param);
    // Hides every parameter control and empties the value label.
    void ResetSidePanel();
    // Shows the original picture's current image on the right.
    void ShowOriginalOnRight();

    bool m_Cancelled = true;
    int m_Progress = 0;
    platform::gdi::Picture m_PictureOrig;
    platform::gdi::Picture m_TmpPic;

    QLabel* Label1_0 = nullptr;
    QLabel* Label1_1 = nullptr;
    ScrolledPicture* ScrolledWindow1 = nullptr;
    ScrolledPicture* ScrolledWindow2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* ComOK = nullptr;
    QPushButton* ComCancel = nullptr;
    QPushButton* CommandEffect = nullptr;
    QPushButton* ComCancelFilter = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label4_1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QLabel* Label4_0 = nullptr;
    platform::Surface* Picture1 = nullptr;
    QPushButton* Command5 = nullptr;
    QLabel* Label3 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QTimer* Timer1 = nullptr;
};
