#pragma once

#include "ClipObject.h"
#include "ExtrMediaWidget.h"

#include <QPointer>

class Properties;
class QHBoxLayout;
class QLabel;

// One streamed clip in the extras window: the logo and title of its
// playlist, the clip's title, uploader, view count and duration, beside the
// clip's picture, which can be switched off. GUI thread only.
class ExtrClipInfoWidget : public ExtrMediaWidget {
    Q_OBJECT

public:
    ExtrClipInfoWidget(Properties* properties, QWidget* parent);
    ~ExtrClipInfoWidget() override;

    // Acts only on a clip (type 33).
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void setPreviewImage(const QPixmap& picture) override;
    void reset() override;
    void updateView(MediaList* list, ClipObject* clip);
    void showPreviewImage(bool show);

    ClipObject* getCurrentClip() const { return _clip; }
    QLabel* getLogoLabel() const { return _logoLabel; }
    QLabel* getListTitleLabel() const { return _listTitleLabel; }
    QLabel* getPictureLabel() const { return _pictureLabel; }
    QLabel* getTitleLabel() const { return _titleLabel; }
    QLabel* getDurationLabel() const { return _durationLabel; }
    QLabel* getUploaderLabel() const { return _uploaderLabel; }
    QLabel* getViewCountLabel() const { return _viewCountLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle(int width);

    Properties* _properties;
    QPointer<ClipObject> _clip;
    QLabel* _logoLabel;
    QLabel* _listTitleLabel;
    QLabel* _pictureLabel;
    QLabel* _titleLabel;
    QLabel* _durationLabel;
    QLabel* _uploaderLabel;
    QLabel* _viewCountLabel;
    bool _showPicture = true;
    QHBoxLayout* _outer;
    int _logoHeight;
};
