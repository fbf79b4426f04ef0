#pragma once

#include "PlaylistDelegate.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QSize>

class Properties;

// Paints the rows of a clip list from the values the clip playlist widget
// stored in each row (ClipItemRoles.h): the clip rows in the list,
// description and preview layouts, and the closing row that offers more
// clips or says that all are there. Asks for a missing preview picture with
// signal_downloadLogo while it paints. Look from the theme file given at
// construction, read by setLookAndFeel.
class ClipItemDelegate : public PlaylistDelegate {
    Q_OBJECT

public:
    // The theme file stays the caller's.
    explicit ClipItemDelegate(Properties* file);
    ~ClipItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Reads the file again; the configuration is not used.
    void setLookAndFeel(ThemeConf* configuration) override;

    void paintClip(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintDownloadMore(QPainter* painter, const QRect& rect) const;
    void paintAllClipsDownloaded(QPainter* painter, const QRect& rect) const;
    using PlaylistDelegate::paintTextArea;
    // The description block: wrapped lines up to about 40 pixels, then the
    // rest elided on one more line.
    void paintTextArea(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const QString& text, int x, int y, int width) const;
    // "rgba(r, g, b, a)" or "r, g, b": a part that is no number is logged and
    // leaves its component as it was.
    QColor parseColor(const QString& text) const;
    void parseFocusData();

signals:
    void signal_downloadLogo(int clipId, const QSize& previewImage) const;

private:
    Properties* _file;
    QPixmap _playIcon;
    QPixmap _recommendIcon;
    QPixmap _downloadIcon;
    int _iconWidth;
    int _iconHeight;
    QBrush _barBrush;
    QBrush _playingBrush;
    int _margin;
    int _topBorderMargin;
    int _spacer;
    QFont _nameFont;
    QFont _descriptionFont;
    QFont _indicatorFont;
    QColor _textColor;
    QPixmap _filledStar;
    QPixmap _emptyStar;
    int _starSize;
    int _barHeight;
    QPen _separatorPen;
    double _stop1 = 0.0;
    QColor _color1;
    double _stop2 = 0.6;
    QColor _color2;
    double _stop3 = 1.0;
    QColor _color3;
};
