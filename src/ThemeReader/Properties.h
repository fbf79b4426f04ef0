#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

// One theme property file of typed entries ("int:key:value",
// "string:key:value", "boolean:key:value"), parsed once in the constructor
// and read with caller defaults. Nothing is ever written back to the file.
// No lock: complete before it is handed out; the setters run on the GUI
// thread only.
class Properties : public QObject {
    Q_OBJECT

public:
    explicit Properties(QString path);

    int getInt(std::string key, int defaultValue) const;
    std::string getString(std::string key, std::string defaultValue) const;
    bool getBoolean(std::string key, bool defaultValue) const;
    // Every string entry of the key in file order; only the default when the
    // file holds no string entry at all; empty when it holds others only.
    QStringList getStringList(std::string key, std::string defaultValue) const;

    // Change the in-memory copy; nothing happens while that type has no entry.
    void setIntValue(std::string key, int value);
    void setBoolValue(std::string key, bool value);
    void setStringValue(std::string key, std::string value);

    // Appends the non-empty pieces of text between runs of any delimiter.
    static void tokenize(const std::string& text, std::vector<std::string>* tokens, const std::string& delimiters);

private:
    void parse(const std::string& text, const QString& path);

    std::multimap<std::string, std::string> stringProperties;
    std::multimap<std::string, int> intProperties;
    std::multimap<std::string, bool> booleanProperties;
};
