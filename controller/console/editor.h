// CEditor: how the console walks one group of set-up options: the codes of the group's
// first and last option, the step to the next option to offer, the editing of one option
// and the group's title. The option groups of the set-up implement it; the console's
// option-group editing drives it. An option is addressed by the named-value code of its
// label.
//
// No data and no virtual destructor: groups are members of their owner and never deleted
// through this interface.
#pragma once

#include "formattedvalue.h"

#include <string>

class CControllerConsole;

class CEditor
{
public:
    using TOption = TFormattedValue<NNamedValues::EValue>;

    virtual NNamedValues::EValue GetFirstOption() const = 0;
    virtual NNamedValues::EValue GetLastOption() const = 0;
    // The option to offer after the one the choice holds: the next code.
    virtual void IncrementOption(TOption& option)
    {
        option.SetValue(NNamedValues::EValue(option.GetValue() + 1));
    }
    // Edits the option the choice holds; returns the key that ended the edit.
    virtual int EditOption(TOption& option, CControllerConsole& console) = 0;
    virtual NNamedValues::EValue Title() const = 0;

protected:
    CEditor() = default;
    CEditor(CEditor const&) = default;
    CEditor& operator=(CEditor const&) = default;
    ~CEditor() = default;
};

// CQualityTestEditor: the same walk for the quality tests of the service menu; a test is
// addressed by the named-value code of its label.
class CQualityTestEditor
{
public:
    using TOption = TFormattedValue<NNamedValues::EValue>;

    virtual NNamedValues::EValue GetFirstOption() const = 0;
    virtual NNamedValues::EValue GetLastOption() const = 0;
    virtual void IncrementOption(TOption& option)
    {
        option.SetValue(option.GetValue() >= option.GetMaximum()
                            ? option.GetMinimum()
                            : NNamedValues::EValue(option.GetValue() + 1));
    }
    // Runs or edits the test the choice holds; returns the key that ended it.
    virtual int EditOption(TOption& option, CControllerConsole& console) = 0;
    virtual std::string Title() const = 0;

protected:
    CQualityTestEditor() = default;
    CQualityTestEditor(CQualityTestEditor const&) = default;
    CQualityTestEditor& operator=(CQualityTestEditor const&) = default;
    ~CQualityTestEditor() = default;
};
