#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Item roles of the channel and clip bar's tiles, written by the bar and read
// by its delegate.
enum MediaObjectBarItemRole {
    ShowTitleRole = Qt::UserRole + 1,
    ObjectIdRole,
    PlayingRole,
    LogoRole,
    TitleRole,
    PositionRole,
    DurationRole,
    ClipRole,
    OwnLogoRole,
    ProtectedRole,
    PlayableRole,
    RecordedRole,
    ChannelNumberRole
};

// Paints one tile of the channel and clip bar: logo, title, clip position
// and duration, the playing and recorded backgrounds and the protected mark;
// a tile still without its own logo asks for it on every paint.
class MediaObjectBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    MediaObjectBarDelegate() : QStyledItemDelegate(nullptr) {}

    // The selected tile is the one highlight of the bar; the playing one,
    // when the selection has moved on, keeps only a bar along its foot.
    void setSelectionColor(const QColor& color) { _selectionColor = color; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void signal_downloadLogo(int id) const;

protected:
    // The base draws neither a selection, nor a focus frame, nor the
    // background role: the delegate draws the one highlight itself.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QColor _selectionColor{46, 166, 214, 176};
};
