#pragma once

#include <QPixmap>
#include <QWidget>

class MediaList;
class MediaObject;

// What the extras window's pages and the information blocks inside them
// share: they show one object of one list, take a picture of it from
// outside, and can be emptied. A page hands its object on to the block it
// holds without knowing which kind of block that is.
class ExtrMediaWidget : public QWidget {
    Q_OBJECT

public:
    explicit ExtrMediaWidget(QWidget* parent) : QWidget(parent) {}
    ~ExtrMediaWidget() override = default;

    virtual void setMediaContent(MediaList* list, MediaObject* object) = 0;
    virtual void setPreviewImage(const QPixmap& picture) = 0;
    virtual void reset() = 0;
};
