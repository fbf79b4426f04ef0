#pragma once

#include <QFont>
#include <QPen>
#include <QString>
#include <QWidget>

class BusyWheelLogic;

// Title bar of widget-based panels: the title elided to the width, a
// separator along the bottom edge and a busy wheel at the right end while
// something loads.
class TitleWidget : public QWidget {
    Q_OBJECT

public:
    explicit TitleWidget(QWidget* parent);
    ~TitleWidget() override;

    void setTitle(QString title);
    void showLoading(bool show);
    void setSeparatorColor(QColor colour);
    void setTitleFont(QFont font);

    QString getShownTitle() const { return _shownTitle; }
    bool isLoading() const { return _loading; }
    BusyWheelLogic* getWheel() const { return _wheel; }

signals:
    void signal_mouseReleased(QMouseEvent* event);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle(int available);
    int wheelWidth() const;

    QPen _separatorPen;
    QString _title;
    QString _shownTitle;
    QFont _titleFont;
    int _titleHeight;
    bool _loading = false;
    BusyWheelLogic* _wheel;
};
