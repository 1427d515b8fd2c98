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

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for the picture. Returns true when the user cancelled
    // (pic is then set to no picture) and false after OK (pic then holds the
    // dialog's original picture). A call without a bitmap picture shows
    // nothing and returns true. The dialog is gone when this returns.
    static bool ShowForm(platform::gdi::Picture& pic);

    ~FilterDialog() override;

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
    explicit FilterDialog(QWidget* owner);

    void Form_Load();
    void Open(const platform::gdi::Picture& pic);

    void GroupList_Click();
    void FilterList_Click();
    void CommandEffect_Click();
    void ComCancelFilter_Click();
    void CommandCopyToOriginal_Click();
    void CommandColor_Click();
    void ComOK_Click();
    void ComCancel_Click();
    void ValueBar_Change(int value);
    void ProgressTimer_Timer();
    void ViewOriginal_Scroll(short& h, short& v);
    void ViewResult_Scroll(short& h, short& v);

    void RunFilter(int effect, int param);
    // Hides every parameter control and empties the value label.
    void ResetSidePanel();
    // Shows the original picture's current image on the right.
    void ShowOriginalOnRight();

    bool m_Cancelled = true;
    int m_Progress = 0;
    platform::gdi::Picture m_PictureOrig;
    platform::gdi::Picture m_TmpPic;

    QLabel* LabelOriginal = nullptr;
    QLabel* LabelResult = nullptr;
    ScrolledPicture* ViewOriginal = nullptr;
    ScrolledPicture* ViewResult = nullptr;
    QPushButton* CommandCopyToOriginal = nullptr;
    QPushButton* ComOK = nullptr;
    QPushButton* ComCancel = nullptr;
    QPushButton* CommandEffect = nullptr;
    QPushButton* ComCancelFilter = nullptr;
    QFrame* FrameFilter = nullptr;
    QLabel* LabelGroup = nullptr;
    QComboBox* GroupList = nullptr;
    QLabel* LabelFilter = nullptr;
    QComboBox* FilterList = nullptr;
    QLabel* LabelColor = nullptr;
    platform::Surface* PictureColor = nullptr;
    QPushButton* CommandColor = nullptr;
    QLabel* LabelValue = nullptr;
    QScrollBar* ValueBar = nullptr;
    QTimer* ProgressTimer = nullptr;
};
