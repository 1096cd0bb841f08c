#pragma once
#include <QString>

#include <optional>

// A server archive is named by a connection address,
// "postgresql://user@host:port/database", where a file archive has a path.
namespace ArchiveAddress {

struct Server
{
    QString user;
    QString host;       // empty: the local socket; a folder: the socket in that folder
    int port = 5432;
    QString database;
};

// Whether text is meant as a server address (it may still be malformed).
bool isServer(const QString& text);
// The parts of a server address; nullopt with *error saying what is wrong. A password
// inside the address is refused: addresses are remembered in plain settings.
std::optional<Server> parse(const QString& text, QString* error = nullptr);
// The address in its one written form (what settings remember).
QString canonical(const Server& server);

} // namespace ArchiveAddress
