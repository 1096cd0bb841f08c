#pragma once
// A server archive lets another program save a document between this one's load and
// save; the save then writes nothing (the row version no longer matches). The verbs
// that load, change and save one document make their change again on the document as
// it now is, up to kSaveTries times, before they give up with the conflict message.

class CliArchive;
class DA_Item;
class QString;
struct CliInvocation;

namespace cli {

constexpr int kSaveTries = 12;

// A short random pause after a conflicting try, longer with each one, so that the
// programs that met do not meet again at once.
void pauseAfterConflict(int attempt);

// Rolls back the try before, begins a new write transaction and loads the document
// id of the current group again; false with one clear line otherwise.
bool reloadForRetry(CliInvocation& inv, CliArchive& archive, const QString& id, DA_Item& item);

} // namespace cli
