#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// A modal dialog with one notification: a header, a subheader, a text and
// up to two buttons. Stand-in until the cards land: plain widgets, no theme.
// exec() answers 1 when the user confirms and 0 when the user cancels.
class MessageCard : public QDialog {
    Q_OBJECT

public:
    explicit MessageCard(QWidget* parent = nullptr);

    void setContent(QString header, QString subheader, QString text, bool showCancel, bool showOk, bool showIcon,
                    QString cancelText, QString okText);

    QString getHeader() const;
    QString getSubheader() const;
    QString getText() const;

private:
    QLabel* _header;
    QLabel* _subheader;
    QLabel* _text;
    QLabel* _icon;
    QPushButton* _cancel;
    QPushButton* _ok;
};
