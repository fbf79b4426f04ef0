/*
 * Shows text that can be neither selected nor focused, and refits the widget whenever the text
 * changes, because textChanged is wired to the scaling slot. Both mouse handlers emit before they
 * pass the event to the base class.
 */
#include "FFTextBrowser.h"

#include <QTextDocument>

FFTextBrowser::FFTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("FFTextBrowser"));
    setFocusPolicy(Qt::NoFocus);
    setReadOnly(true);
    // Comes after setReadOnly(), which sets interaction flags of its own.
    setTextInteractionFlags(Qt::NoTextInteraction);
    connect(this, &QTextEdit::textChanged, this, &FFTextBrowser::slot_scaleWidgetToText);
}

void FFTextBrowser::slot_scaleWidgetToText()
{
    QTextDocument* doc = document();
    switch (_scaleMode) {
    case FitWidth:
        doc->setTextWidth(doc->idealWidth());
        setMinimumWidth(int(doc->idealWidth()));
        resize(qRound(doc->size().width()), viewport()->height());
        updateGeometry();
        break;
    case FitHeight:
        // The wrap width is set first because the document's height depends on it.
        doc->setTextWidth(viewport()->width());
        setMinimumHeight(qRound(doc->size().height()));
        resize(width(), qRound(doc->size().height()));
        updateGeometry();
        break;
    default:
        break;
    }
}

void FFTextBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    emit signal_clicked();
    QTextBrowser::mouseReleaseEvent(event);
}

void FFTextBrowser::mouseMoveEvent(QMouseEvent* event)
{
    emit signal_clicked();
    QTextBrowser::mouseMoveEvent(event);
}
