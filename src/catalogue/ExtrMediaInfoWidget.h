#pragma once

#include "ExtrMediaWidget.h"

#include <QFont>

class ExtrClipInfoWidget;
class ExtrProgramInfoWidget;
class Properties;
class QTextEdit;
class QVBoxLayout;

// The information block of the extras pages: the programme block or the
// clip block, chosen by the object's type, above the object's description.
// It grows to hold the whole description and reports its height, so that
// the page can size itself beside its recommenders. GUI thread only.
class ExtrMediaInfoWidget : public ExtrMediaWidget {
    Q_OBJECT

public:
    ExtrMediaInfoWidget(Properties* properties, QWidget* parent);
    ~ExtrMediaInfoWidget() override;

    // The object must not be null.
    void setMediaContent(MediaList* list, MediaObject* object) override;
    // Goes to the clip block only.
    void setPreviewImage(const QPixmap& picture) override;
    void reset() override;
    void showPreviewImage(bool show);
    // Shows that the object is gone; the blocks stay.
    void dataRemoved();

    ExtrProgramInfoWidget* getProgramInfoWidget() const { return _programWidget; }
    ExtrClipInfoWidget* getClipInfoWidget() const { return _clipWidget; }
    QTextEdit* getDescriptionArea() const { return _description; }

signals:
    void signal_heightChanged(int height);

protected:
    // Outside text, shown as text: markup in it is escaped, line feeds
    // become paragraphs.
    void updateView(QString description);
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slot_fitHeightToDocument();

private:
    void choose(QWidget* chosen, QWidget* other);

    Properties* _properties;
    QVBoxLayout* _layout;
    ExtrProgramInfoWidget* _programWidget;
    ExtrClipInfoWidget* _clipWidget;
    QWidget* _current = nullptr;
    QTextEdit* _description;
    QFont _descriptionFont;
};
