#pragma once

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QStringList>

class MediaListGroup;
class Properties;

// The recordings table's horizontal header: the translated name of each
// column's playlist with a line under it. A click reports its column
// through sectionClicked().
class RecViewHeaderSection : public QHeaderView {
    Q_OBJECT

public:
    RecViewHeaderSection(Properties* properties, MediaListGroup* group);

    void setMediaListGroup(MediaListGroup* group);
    MediaListGroup* getMediaListGroup() const { return _group; }
    void initLayout();
    void retranslate();
    // The translation of a known playlist name; any other name unchanged.
    QString getTitleText(const QString& name) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MediaListGroup* _group;
    Properties* _properties;
    QStringList _names;
    QStringList _titles;
    QFont _titleFont;
    QColor _titleColor;
    QColor _lineColor;
    double _leftMargin = 5;
    double _topMargin = 2;
    double _rightMargin = 5;
    double _bottomMargin = 2;
    double _lineWidth = 1;
};
