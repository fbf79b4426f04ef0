#pragma once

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

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void signal_downloadLogo(int id) const;
};
