#pragma once
// Table-driven switching of a prop's QVProp flags by instance ini keys and by
// messages, and the one load-time rule. The table holds only its end row.
class QVIniLine;
class QVProp;
struct QVMessage;

enum PropFlagOperations : int {
    OP_BitwiseOr = 0,             // set the row's bits
    OP_BitwiseAndCompliment = 1,  // clear the row's bits
    OP_Max = 2,                   // do nothing
    OP_ForceInt = 0x7FFFFFFF,
};

struct PropFlagHandleTypes {
    unsigned int flags;
    const char* pFieldName;
    int trueMessage;
    int falseMessage;
    PropFlagOperations trueOperation;
    PropFlagOperations falseOperation;
};

// Rows end with a null field name.
extern PropFlagHandleTypes handleTypes[];

// True when a row's key names the line (the line's first value as a bool applied).
bool PropFlagsLoadLine(unsigned int& flags, QVIniLine* line);
void PropFlagsHandleOperation(unsigned int& flags, PropFlagHandleTypes* row, bool value);
void PropFlagsMessage(unsigned int& flags, QVMessage* msg);
// A prop whose flags have 0x4, 0x8 and 0x8000000 all set is disabled.
void PropFlagsLoadDone(unsigned int& flags, QVProp* prop);
