#pragma once
// The symbol picker: a list of symbol fonts and of the font files in the
// program's "fonts" folder, a box with every character of codes 33 to 255, a
// large preview of the picked character, and the picked character's outline
// as path points for the symbols window.
#include "panels/FontFileInfo.h"
#include "platform/ui/PropertyBag.h"
#include "platform/text/Fonts.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

namespace platform {
class Surface;
}

class SymbolPicker : public QWidget {
    Q_OBJECT
public:
    explicit SymbolPicker(QWidget* parent = nullptr);
    ~SymbolPicker() override;

    // A fresh reader for the chosen file font (the old one releases its font).
    void NewPreview();

    // The glyph box's font.
    const platform::text::StdFont& Font() const { return m_glyphFont; }
    void SetFont(const platform::text::StdFont& font);

    // The picked character, or empty.
    const QString& Symbol() const { return m_Symbol; }
    void SetSymbol(const QString& symbol);

    // Captures the outline of Symbol at 100 points with its character cell at
    // the origin; iCounter := its number of points. Nothing when Symbol is empty.
    void ExportSymbol(int& iCounter);
    // Point iCounter (from 0) of the last outline; X, Y unchanged outside it.
    void GetPointCoods(int& iCounter, int& X, int& Y) const;
    // The point type of point iCounter; 0 outside the outline.
    unsigned char GetPointType(int& iCounter) const;

    // A new instance placed on a container.
    void InitProperties();
    // Loads the stored properties, then the font list, the glyph box and the
    // first font choice.
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;
    // The stored "Font" default: the container's font.
    void SetAmbientFont(const platform::text::StdFont& font) { m_ambientFont = font; }

    const QString& CurrentFace() const { return m_CurrentFace; }
    const QStringList& FontPaths() const { return m_FontPaths; }
    const FontFileInfo* FontReader() const { return m_FontReader.get(); }

signals:
    // A stored property changed ("Font", "Symbol").
    void PropertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cboFont_Click();
    void SymbolPick();
    void SizeBar_Change();
    void SymbolBar_Change();
    void Picturefont_MouseMove();
    void applyGlyphFont();
    void setPreviewFontSize(double points);
    bool isSymbolFace(const QString& face, const QString& file) const;

    QComboBox* cboFont = nullptr;
    platform::Surface* Picturefont = nullptr;
    QScrollBar* SizeBar = nullptr;
    QPlainTextEdit* txtSymbol = nullptr;
    QLabel* LabelInfo = nullptr;
    QLineEdit* TextSize = nullptr;
    QScrollBar* SymbolBar = nullptr;

    platform::text::StdFont m_glyphFont;
    platform::text::StdFont m_ambientFont;
    QString m_Symbol;
    QStringList m_FontPaths;
    QString m_CurrentFace;
    std::unique_ptr<FontFileInfo> m_FontReader;
    std::vector<QPoint> m_SymbolPoints;
    std::vector<unsigned char> m_SymbolTypes;
};
