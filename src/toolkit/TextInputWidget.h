#pragma once

#include <QFont>
#include <QGraphicsWidget>
#include <QString>

class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QLineEdit;

// A line edit in the scene that takes the focus given to the widget and can
// swallow a number of key presses (the one that opened a find bar, say).
class TextInputWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit TextInputWidget(QGraphicsWidget* parent);

    // The next 'count' key presses are swallowed; a negative count changes nothing.
    void ignoreInput(int count);
    void forceFocus();
    void reset();
    QString getText() const;
    void setFont(const QFont& font);
    bool isCursorAtEnd() const;

    QLineEdit* getLineEdit() const { return _lineEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    QGraphicsGridLayout* _layout;
    QGraphicsProxyWidget* _proxy;
    QLineEdit* _lineEdit;
    int _keysToIgnore = 0;
};
