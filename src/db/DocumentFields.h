#pragma once
#include "config/Vocabulary.h"

#include <QString>

class DA_Item;

// Fields of a document addressed by column code (1 own number … 1020 description) or
// by database column name, for front ends that set fields by name.
namespace DocumentFields {

// The column code a field name or code text stands for in groupType's table, or 0.
// "UWAGI" is the customs notes in a customs group (code -2 there) and 1020 otherwise.
int codeOf(const QString& field, GroupType groupType);
inline constexpr int kCustomsNotes = -2;

// Sets the field; false when the code is not a stored field of the group type.
bool set(DA_Item& item, int code, const QString& text);
// The field's text as stored.
QString get(const DA_Item& item, int code);

} // namespace DocumentFields
