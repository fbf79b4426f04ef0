#include "MessageCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

MessageCard::MessageCard(QWidget* parent)
    : QDialog(parent)
    , _header(new QLabel(this))
    , _subheader(new QLabel(this))
    , _text(new QLabel(this))
    , _icon(new QLabel(this))
    , _cancel(new QPushButton(this))
    , _ok(new QPushButton(this))
{
    setObjectName(QStringLiteral("MessageCard"));
    setModal(true);
    _text->setWordWrap(true);
    _icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* texts = new QVBoxLayout();
    texts->addWidget(_header);
    texts->addWidget(_subheader);
    texts->addWidget(_text);
    auto* top = new QHBoxLayout();
    top->addWidget(_icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(_cancel);
    buttons->addWidget(_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageCard::setContent(QString header, QString subheader, QString text, bool showCancel, bool showOk,
                             bool showIcon, QString cancelText, QString okText)
{
    _header->setText(header);
    _subheader->setText(subheader);
    _text->setText(text);
    _cancel->setVisible(showCancel);
    _ok->setVisible(showOk);
    _icon->setVisible(showIcon);
    _cancel->setText(cancelText.isEmpty() ? tr("messagecard.button.cancel") : cancelText);
    _ok->setText(okText.isEmpty() ? tr("messagecard.button.ok") : okText);
    adjustSize();
}

QString MessageCard::getHeader() const
{
    return _header->text();
}

QString MessageCard::getSubheader() const
{
    return _subheader->text();
}

QString MessageCard::getText() const
{
    return _text->text();
}
