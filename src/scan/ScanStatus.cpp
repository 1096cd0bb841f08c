/*
 * Turns scan status numbers into translated messages for the user. words() names a single status,
 * and failureText() builds the full message from failedMessage(), words() and an optional detail.
 */
#include "scan/ScanStatus.h"
#include "lang/LangAdmin.h"

#include <sane/sane.h>

namespace ScanStatus {

// The header repeats these two numbers without including SANE's header; the build stops if they
// ever differ.
static_assert(Good == SANE_STATUS_GOOD && Cancelled == SANE_STATUS_CANCELLED);

QString noServiceMessage()
{
    return GetText(QStringLiteral("KOM"), QStringLiteral("Nie można utworzyć obiektu [WiaDeviceManager]"));
}

QString failedMessage()
{
    return GetText(QStringLiteral("KOM"), QStringLiteral("Wystąpił błąd podczas skanowania dokumentu!"));
}

QString words(int saneStatus)
{
    const QString kom = QStringLiteral("KOM");
    // SANE's statuses and our own share this switch, so two equal values would not compile. A new
    // status needs a case here, or it is shown as unknown.
    switch (saneStatus) {
    case SANE_STATUS_GOOD: return GetText(kom, QStringLiteral("Skanowanie zakończone"));
    case SANE_STATUS_UNSUPPORTED: return GetText(kom, QStringLiteral("Skaner nie obsługuje tej operacji"));
    case SANE_STATUS_CANCELLED: return GetText(kom, QStringLiteral("Skanowanie przerwane"));
    case SANE_STATUS_DEVICE_BUSY: return GetText(kom, QStringLiteral("Skaner jest zajęty"));
    case SANE_STATUS_INVAL: return GetText(kom, QStringLiteral("Nieprawidłowe ustawienia skanera lub dane"));
    case SANE_STATUS_EOF: return GetText(kom, QStringLiteral("Koniec danych ze skanera"));
    case SANE_STATUS_JAMMED: return GetText(kom, QStringLiteral("Papier zaciął się w podajniku"));
    case SANE_STATUS_NO_DOCS: return GetText(kom, QStringLiteral("Brak dokumentów w podajniku"));
    case SANE_STATUS_COVER_OPEN: return GetText(kom, QStringLiteral("Pokrywa skanera jest otwarta"));
    case SANE_STATUS_IO_ERROR: return GetText(kom, QStringLiteral("Błąd połączenia ze skanerem"));
    case SANE_STATUS_NO_MEM: return GetText(kom, QStringLiteral("Brak pamięci"));
    case SANE_STATUS_ACCESS_DENIED: return GetText(kom, QStringLiteral("Brak dostępu do skanera"));
    case WriteFailed: return GetText(kom, QStringLiteral("Nie można zapisać pliku skanu"));
    case NoService: return GetText(kom, QStringLiteral("Usługa skanowania SANE jest niedostępna"));
    case NoDevice: return GetText(kom, QStringLiteral("Brak skanera"));
    case BadPicture: return GetText(kom, QStringLiteral("Skaner przesłał obraz w nieobsługiwanym formacie"));
    case ShortPage: return GetText(kom, QStringLiteral("Skaner zakończył stronę przed jej końcem"));
    default: break;
    }
    // The number is kept so that an unlisted status can still be told apart: 1005 ends in "
    // (1005)".
    return GetText(kom, QStringLiteral("Nieznany błąd skanera")) + QStringLiteral(" (%1)").arg(saneStatus);
}

QString failureText(int saneStatus, const QString& detail)
{
    // A blank line parts the general message from the reason. Status 1005 with detail "x" ends in
    // " (1005) (x)", while an empty detail adds no brackets.
    QString text = failedMessage() + QStringLiteral("\n\n") + words(saneStatus);
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    return text;
}

} // namespace ScanStatus
