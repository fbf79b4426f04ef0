/*
 * Supplies the pieces and the key handling that list cards have in common. A card makes its arrow
 * rows and prepares its list first, then hands them over in CardListRows to be placed in a
 * two-column grid, which may be repeated. Key actions then move the current row or click one of
 * the two buttons.
 */
#include "CardListLayout.h"

#include "Action.h"
#include "ButtonBase.h"
#include "CardLayout.h"
#include "SvgTool.h"
#include "ThemeValues.h"

#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsWidget>
#include <QLabel>
#include <QListWidget>

QGraphicsGridLayout* createCardArrowRow(QGraphicsWidget* face, const QString& svgFile, const QString& iconId,
                                        const QString& iconObjectName)
{
    const QSize iconSize(17, 17);
    const QIcon icon = SvgTool::getInstance()->getIcon(themeDirectory() + svgFile, iconId, iconSize);
    auto* label = new QLabel();
    label->setObjectName(iconObjectName);
    label->setPixmap(icon.pixmap(iconSize));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* iconProxy = new QGraphicsProxyWidget(face);
    // The proxy takes ownership of the label, and the face owns the proxy.
    iconProxy->setWidget(label);
    iconProxy->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    iconProxy->setPreferredHeight(iconSize.height());
    iconProxy->resize(face->size().width(), iconSize.height());

    auto* row = new QGraphicsGridLayout();
    // Equal expanding spacers on both sides keep the icon in the middle column.
    for (int column : {0, 2}) {
        auto* spacer = new QGraphicsWidget(face);
        spacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        spacer->setPreferredHeight(iconSize.height());
        row->addItem(spacer, 0, column, Qt::AlignHCenter | Qt::AlignTop);
    }
    row->addItem(iconProxy, 0, 1, Qt::AlignJustify);
    row->setHorizontalSpacing(70);
    row->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    return row;
}

void setUpCardList(QListWidget* list, QGraphicsProxyWidget* proxy, int height)
{
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setAutoScroll(false);
    list->setIconSize(QSize(40, 40));
    proxy->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    proxy->setPreferredHeight(height);
}

void layOutListCard(QGraphicsGridLayout* layout, QGraphicsWidget* content, QGraphicsWidget* face,
                    const CardListRows& rows)
{
    const Qt::Alignment cell = Qt::AlignHCenter | Qt::AlignTop;
    QGraphicsLayoutItem* const spanning[] = {rows.topSpacer, rows.header, rows.upArrows, rows.list, rows.downArrows};
    // The array order is the order on screen: rows 0 to 4 span both columns, and row 5 holds one
    // button in each.
    for (int row = 0; row < 5; ++row)
        placeOnce(layout, spanning[row], row, 0, 1, 2, cell);
    placeOnce(layout, rows.okButton, 5, 0, cell);
    placeOnce(layout, rows.backButton, 5, 1, cell);
    layout->setHorizontalSpacing(32);
    // Only the first pass attaches the grid; later passes find it already in place.
    if (content->layout() != layout)
        content->setLayout(layout);
    content->setGeometry(layout->geometry());
    // Replaces the size that setGeometry() just set but keeps its position.
    content->resize(face->size());
}

void handleCardListKeys(Action* action, const QObject* face, QListWidget* list, ButtonBase* okButton,
                        ButtonBase* backButton)
{
    // Skipping the face's own actions keeps it from reacting to what it sent itself.
    if (!action || action->getSender() == face)
        return;
    switch (action->getAction()) {
    case Action::BACK:
        backButton->click();
        break;
    case Action::UP:
        if (list->currentRow() > 0)
            list->setCurrentRow(list->currentRow() - 1);
        break;
    case Action::DOWN:
        // With 5 rows, DOWN on row 4 tests 5 < 5 and stays. With no current row (-1), DOWN selects
        // row 0 of a filled list and UP does nothing.
        if (list->currentRow() + 1 < list->count())
            list->setCurrentRow(list->currentRow() + 1);
        break;
    case Action::ENTER:
        okButton->click();
        break;
    default:
        return;
    }
    // Marks the action as consumed, even when the row was already at an end and did not move.
    action->setAction(Action::NO_ACTION);
}
