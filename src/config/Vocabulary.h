#pragma once

// The archive's vocabulary. Values that reach a file keep their stored numbers.

// A group's type chooses its table and columns. The stored number is kept as read
// (DA_Grupa::type); only 2 means customs, every other number means general.
enum class GroupType { General = 1, Customs = 2 };

constexpr GroupType groupTypeOf(int stored)
{
    return stored == int(GroupType::Customs) ? GroupType::Customs : GroupType::General;
}
