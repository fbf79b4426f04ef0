#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class Properties;

// One view control's theme configuration: five fonts, five font colours and
// layout measures, read from the layout and fonts files that a configuration
// file names. Filled once right after construction.
class ThemeConf : public QObject {
    Q_OBJECT

public:
    explicit ThemeConf(const QString& name);

    int loadLayout(Properties* layout);
    int loadFonts(Properties* fonts);

    // Declared for themes that may carry more; they change nothing.
    int loadStyleSheets(Properties*) { return 0; }
    int loadTimeformats(Properties*) { return 0; }
    int loadColors(Properties*) { return 0; }
    int loadMisc(Properties*) { return 0; }
    int createPushButton() { return 0; }
    int createCombobox() { return 0; }

    QString name;
    QString configurationName;

    int topBarHeight = 0;
    int bottomBarHeight = 0;
    int marginSmall = 0;
    int marginMedium = 0;
    int marginLarge = 0;
    int reservedMargins[4] = {0, 0, 0, 0};
    int spacerSmall = 0;
    int spacerMedium = 0;
    int spacerLarge = 0;
    int reservedSpacers[4] = {0, 0, 0, 0};

    QFont fontHeading1;
    QFont fontHeading2;
    QFont fontHeading3;
    QFont fontBody;
    QFont fontBodySmall;

    QColor fontColorDefault = Qt::red;
    QColor fontColor2ndPriority1 = Qt::red;
    QColor fontColor2ndPriority2 = Qt::red;
    QColor fontColorDisabled = Qt::red;
    QColor fontColorActive = Qt::red;

signals:
    void somethingChanged();
};
