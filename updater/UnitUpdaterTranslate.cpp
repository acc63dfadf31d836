/*
 * Holds every updater text and message as UTF-8 C strings in two flat tables, four languages to a
 * row, and returns one cell as a QString. Row order in each table must follow its enum
 * (TUpdaterText, TUpdaterMessage), and column order must follow the language index. Otherwise a
 * lookup silently returns the wrong text. Only the language is clamped, through Column. The row
 * comes from the enum and is trusted to be in range. Adding a row means extending the enum, the
 * row count constant and the table together.
 */
#include "updater/UnitUpdaterTranslate.h"

namespace korvane {

// clang-format off
const char* const UpdaterTexts[kUpdaterTextRows * kUpdaterLanguageCount] = {
    "Korvane Updater", "Korvane Yeniləyici", "Обновление Korvane", "Korvane Güncelleyici",
    "Checking for updates...", "Yeniləmələr yoxlanılır...", "Проверка обновлений...", "Güncellemeler kontrol ediliyor...",
    "Downloading...", "Endirilir...", "Загрузка...", "İndiriliyor...",
    "Verifying...", "Yoxlanılır...", "Проверка...", "Doğrulanıyor...",
    "Installing...", "Quraşdırılır...", "Установка...", "Kurulum...",
    "Abort", "İmtina", "Прервать", "İptal",
    "Update complete. Starting Korvane...", "Yeniləmə tamamlandı. Korvane başladılır...", "Обновление завершено. Запуск Korvane...", "Güncelleme tamamlandı. Korvane başlatılıyor...",
    "Error", "Xəta", "Ошибка", "Hata",
    "Current version: %s", "Cari versiya: %s", "Текущая версия: %s", "Mevcut sürüm: %s",
    "New version: %s", "Yeni versiya: %s", "Новая версия: %s", "Yeni sürüm: %s",
    "Size: %s", "Ölçü: %s", "Размер: %s", "Boyut: %s",
    "Waiting for Korvane to close...", "Korvane-ın bağlanması gözlənilir...", "Ожидание закрытия Korvane...", "Korvane'ın kapanması bekleniyor...",
};

// Entries with %s are format templates, and this file returns them with the %s still in place, so
// filling it in is up to the caller. The "\r\n" inside the update-failed row splits that message
// over two lines.
const char* const UpdaterMessages[kUpdaterMessageRows * kUpdaterLanguageCount] = {
    "You have the latest version installed!", "Ən son versiya artıq quraşdırılıb!", "У вас установлена последняя версия!", "En son sürüm zaten yüklü!",
    "Could not connect to the update server. Check your internet connection.", "Yeniləmə serverinə qoşulmaq mümkün olmadı. İnternet bağlantınızı yoxlayın.", "Не удалось подключиться к серверу обновлений. Проверьте подключение к интернету.", "Güncelleme sunucusuna bağlanılamadı. İnternet bağlantınızı kontrol edin.",
    "Korvane is still running. Please close it and try again.", "Korvane hələ də işləyir. Onu bağlayıb yenidən cəhd edin.", "Korvane всё ещё запущен. Закройте его и попробуйте снова.", "Korvane hâlâ çalışıyor. Lütfen kapatın ve tekrar deneyin.",
    "Downloaded file is corrupted (checksum mismatch). Update cancelled.", "Endirilən fayl pozulub (yoxlama uyğunsuzdur). Yeniləmə ləğv olundu.", "Загруженный файл повреждён (несоответствие контрольной суммы). Обновление отменено.", "İndirilen dosya bozuk (sağlama toplamı eşleşmiyor). Güncelleme iptal edildi.",
    "Update failed: %s\r\nThe previous version has been restored.", "Yeniləmə uğursuz oldu: %s\r\nƏvvəlki versiya bərpa edildi.", "Ошибка обновления: %s\r\nПредыдущая версия восстановлена.", "Güncelleme başarısız oldu: %s\r\nÖnceki sürüm geri yüklendi.",
    "Are you sure you want to abort the update?", "Yeniləməni dayandırmaq istədiyinizə əminsiniz?", "Вы уверены, что хотите прервать обновление?", "Güncellemeyi iptal etmek istediğinizden emin misiniz?",
    "Update server returned an invalid response.", "Yeniləmə serveri yanlış cavab qaytardı.", "Сервер обновлений вернул некорректный ответ.", "Güncelleme sunucusu geçersiz yanıt döndürdü.",
    "Could not start Korvane after update: %s", "Yeniləmədən sonra Korvane başladıla bilmədi: %s", "Не удалось запустить Korvane после обновления: %s", "Güncellemeden sonra Korvane başlatılamadı: %s",
    "Another update of Korvane is being installed. Please try again when it has finished.", "Korvane-ın başqa bir yeniləməsi quraşdırılır. Başa çatdıqdan sonra yenidən cəhd edin.", "Сейчас устанавливается другое обновление Korvane. Попробуйте снова, когда оно завершится.", "Korvane'ın başka bir güncellemesi kuruluyor. Lütfen bittiğinde tekrar deneyin.",
    "The previous version of Korvane could not be restored.", "Korvane-ın əvvəlki versiyası bərpa edilə bilmədi.", "Не удалось восстановить предыдущую версию Korvane.", "Korvane'ın önceki sürümü geri yüklenemedi.",
    "There was no previous version of Korvane to restore; the new version stays installed.", "Bərpa ediləcək əvvəlki Korvane versiyası yox idi; yeni versiya quraşdırılmış qalır.", "Предыдущей версии Korvane для восстановления не было; новая версия остаётся установленной.", "Geri yüklenecek önceki bir Korvane sürümü yoktu; yeni sürüm yüklü kalıyor.",
    "The installed version of Korvane was not changed.", "Korvane-ın quraşdırılmış versiyası dəyişdirilmədi.", "Установленная версия Korvane не изменена.", "Korvane'ın yüklü sürümü değiştirilmedi.",
};
// clang-format on

namespace {

// Maps an out-of-range language to column 0, English. For example, 2 stays 2, while -1 or 7 become
// 0. This keeps the index inside the row and off the next row's cells.
int Column(int language) {
    return language >= 0 && language < kUpdaterLanguageCount ? language : 0;
}

}  // namespace

QString UpdaterText(TUpdaterText row, int language) {
    // The index is row * 4 + column. For example, utSize (10) in language 2 gives 10 * 4 + 2 = 42,
    // the Russian "Размер: %s". fromUtf8 is needed because the Azerbaijani, Russian and Turkish
    // cells hold multi-byte UTF-8 characters.
    return QString::fromUtf8(UpdaterTexts[row * kUpdaterLanguageCount + Column(language)]);
}

QString UpdaterMessage(TUpdaterMessage row, int language) {
    // The same layout applies to messages. For example, umInstallBusy (8) with language 9 clamps
    // to column 0 and reads index 32, the English text.
    return QString::fromUtf8(UpdaterMessages[row * kUpdaterLanguageCount + Column(language)]);
}

}  // namespace korvane
