#pragma once

#include "Action.h"
#include "Properties.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

// What the key map and the input-event map share: a theme file whose string
// entries bind a command (the entry's key, a property name) to a key or an
// input event (the value, a name of the mapper's name table). The default
// applies only when the file holds no string entry at all. Each binding gets
// a template Action with the mapper as sender; a lookup answers the template
// inserted last for a code, so a name listed under several properties takes
// the command of the one read last.
namespace BindingFile {

template <class NameTable, class BindingTable>
void bindProperty(const Properties* properties, const std::string& property, const std::string& defaultName,
                  Action::Actions command, const QVariant& param, const NameTable& names, BindingTable* bindings,
                  QObject* mapper)
{
    const QStringList listed = properties->getStringList(property, defaultName);
    for (const QString& name : listed) {
        const auto code = names.value(name); // 0: not a name of the table
        if (code == 0)
            continue;
        bindings->insert(code, new Action(mapper, command, param));
    }
}

} // namespace BindingFile
