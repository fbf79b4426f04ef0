/*
 * Collects option groups under a name, in the order added; null or repeated groups are kept as
 * given, and the list is handed out as a copy.
 */
#pragma once

#include <string>
#include <vector>

class OptionGroup;

// A named collection of option groups (not owned).
class OptionPage {
public:
    OptionPage(std::string first, std::string name) : _first(std::move(first)), _name(std::move(name)) {}
    virtual ~OptionPage() {}

    std::string getName() { return _name; }
    void addOptionGroup(OptionGroup* group) { _groups.push_back(group); }
    std::vector<OptionGroup*> getOptionGroups() { return _groups; }

private:
    std::string _first;
    std::string _name;
    std::vector<OptionGroup*> _groups;
};
