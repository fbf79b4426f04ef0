#pragma once

#include "ContentPage.h"

#include <QStyledItemDelegate>

class KineticScroller;
class NtfScan;
class Properties;
class QGridLayout;
class QLabel;
class QTableWidget;
class UIOption;

// Paints one location cell: the flag centred above the name, and the thin
// separator lines between cells.
class LocationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    LocationItemDelegate() : QStyledItemDelegate(nullptr) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The last first-run page: a table of the broadcast plug-in's locations,
// each a flag above its name, "Full Scan" first. The choice goes into the
// scan-configuration option and is announced with signal_start_scan. Until
// the receiver is known the page says it is searching and the arrows only
// take the page's focus. "intro.properties".
class LocationView : public ContentPage {
    Q_OBJECT

public:
    // Item roles of the cells.
    enum Role {
        ROLE_NAME = Qt::UserRole + 1,
        ROLE_FLAG = Qt::UserRole + 2,
        ROLE_LAST_COLUMN = Qt::UserRole + 3,
        ROLE_FIRST_ROW = Qt::UserRole + 4,
        ROLE_LINE_COLOR = Qt::UserRole + 5,
        ROLE_LINE_WIDTH = Qt::UserRole + 6
    };

    LocationView(NtfScan* scanNotifier, bool receiverReady, UIOption* scanOption);
    ~LocationView() override;

    void rigthButtonAction() override;
    void handleAction(Action* action) override;
    // Typed letters jump to the first location whose name starts with them,
    // accents and case aside; letters typed within a second of each other
    // make one word, and one letter typed again goes on to its next name.
    bool typeAhead(const QString& text, qint64 timeMs) override;
    // The receiver's state is known (whatever it is): the table is built again.
    void notifyReceiverStatus(int status);
    // The selected location, also written into the scan option; "" when none.
    QString getSelectedCountry();

    QTableWidget* getTable() const { return _table; }
    QLabel* getInfoLabel() const { return _infoLabel; }
    int getFillerCount() const { return _fillerCount; }
    bool isReceiverReady() const { return _receiverReady; }

signals:
    void signal_start_scan(QString selectedCountry);

protected:
    // The table takes no key itself: the page moves it (Home and End would
    // otherwise also jump along the row after the page's move).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initLocationTable();
    void handleFocus(int rowStep, int columnStep);
    void moveFocus();
    // A page of rows down (or up), as many as the screen shows at once.
    void pageRows(int direction);
    int visibleRows() const;
    void selectCell(int row, int column);
    // The first named cell from the position (row-major, wrapping) whose
    // folded name starts with the prefix; -1 when none.
    int findNamed(const QString& prefix, int from) const;
    bool isFiller(int row, int column) const;

    Properties* _theme;
    NtfScan* _scanNotifier;
    QGridLayout* _layout;
    LocationItemDelegate* _delegate;
    QLabel* _infoLabel;
    QTableWidget* _table;
    KineticScroller* _scroller = nullptr;
    int _currentRow = 0;
    int _currentColumn = 0;
    int _fillerCount = 0;
    bool _receiverReady;
    UIOption* _scanOption;
    QString _typed;
    qint64 _typedAt = 0;
};
