#pragma once

#include <QIcon>
#include <QList>
#include <QPushButton>
#include <QString>

// A 32 x 32 push button that shows one icon of a list: the mute and volume
// level icons of the volume bar.
class VolumeIconButtonLogic : public QPushButton {
    Q_OBJECT

public:
    // One icon per element id of the sheet (relative to the theme directory).
    VolumeIconButtonLogic(QList<QString>* ids, QString const& svgFile, QWidget* parent);

    // An index outside the list shows no icon.
    void setIconAt(int index);
    int iconCount() const { return int(_icons.size()); }

private:
    QList<QIcon> _icons;
};
