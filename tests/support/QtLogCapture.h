#pragma once

#include <QString>
#include <QStringList>

// Collects Qt's messages of critical level (the GUI's error lines), and on
// request its warnings too, while it exists; every message still reaches
// the handler installed before.
class QtLogCapture {
public:
    explicit QtLogCapture(bool warningsToo = false);
    ~QtLogCapture();
    QtLogCapture(const QtLogCapture&) = delete;
    QtLogCapture& operator=(const QtLogCapture&) = delete;

    QStringList lines() const;
    int count(const QString& text) const;
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear();
};
