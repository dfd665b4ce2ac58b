/*
 * Builds the program's web addresses from settings and holds its texts for the user, nearly all
 * Russian, as constants. An address function hands the name of a setting and a fixed path to
 * OnHost, directly or through OnSite; OnHost has HostSetting read the base from the registry,
 * tests it and joins the two, so the answer is a full address or "". A few functions return a
 * setting's own text without these tests. Nothing is cached: a changed setting counts from the
 * next call. Where a text holds printf-style markers, their number, kind and order are a contract
 * with the code that fills them.
 */
#include "foundation/Localization.h"

#include <QUrl>

#include "platform/base/Registry.h"

// ---- Entries with a role of their own ----

const QString ProductName = QStringLiteral("Tessaro");
// Other texts spell this name out instead of using the constant: the notice below, the settings
// path in HostSetting, TxtInfoMakerNews and the cross-sales offers. A change here does not reach
// them.
const QString MakerName = QStringLiteral("VLM Software");
const QString AboutNotice = QStringLiteral("© VLM Software, 2021");
// The settings path in HostSetting holds the same word as a literal of its own, so editing this
// constant does not move the place the settings are read from.
const QString ProductLatinName = QStringLiteral("TessaroMEDIA");
// Equal to DisplayVersion at present, but nothing ties the two together: raising one leaves the
// other as it was.
const QString ProjectVersion = QStringLiteral("21.1");
const QString DisplayVersion = QStringLiteral("21.1");
const QString ProjectABVersion = QString();
const QString DefaultProjectName = QStringLiteral("Новый проект");
// Singular ("project") where the next name is plural ("projects"). That one ending is what keeps
// the two folder names apart, so both have to be looked at when either is edited.
const QString ExportFolderName = QStringLiteral("Проект Tessaro");
const QString ProjectsFolderName = QStringLiteral("Проекты Tessaro");

// ---- Web addresses ----

const QString HostsGroup = QStringLiteral("Hosts");

namespace {

// The setting Name of the group "Hosts", trimmed unless Trim is false; "" when it is not set.
QString HostSetting(const QString& Name, bool Trim = true) {
  // The key is opened anew on each call, so building three addresses in one function means three
  // reads of the registry. In return there is no stored copy that could go stale.
  TRegistry reg;
  // A key that cannot be opened gives the same "" as an unset value, so callers have one case to
  // test, not two. The doubled backslashes are single ones in the path, and the group name
  // completes it. HostsGroup is a namespace-scope object, so calls belong after static
  // initialisation: an initialiser in another source file could run before it is constructed.
  if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup)) return QString();
  // Value names sit side by side in one group: base addresses, whole addresses and service keys. A
  // name that clashes with another would therefore make two functions answer the same text.
  const QString Value = reg.ReadString(Name);
  // Trimming turns a value of nothing but blanks into "", which OnHost then takes as not set. With
  // Trim false such a value comes back with its blanks, and a test for emptiness does not catch
  // it.
  return Trim ? Value.trimmed() : Value;
}

// The base address of Host followed by Path; "" without a base. A base that is no http or https
// address with a host, or that holds blanks or line breaks, counts as not set.
QString OnHost(const QString& Host, const QString& Path) {
  // Read with the default trimming, so blanks around a stored address do no harm and the loop
  // below can meet only those inside it.
  QString base = HostSetting(Host);
  // Leaving here matters because of the slash added further down: without this exit an unset base
  // could turn into "/" plus the path, which looks like an address but has no server.
  if (base.isEmpty()) return QString();
  // QChar::isSpace covers tabs, line breaks and the no-break space as well as the plain blank. One
  // such character anywhere refuses the whole base; nothing is cut out or repaired.
  for (const QChar c : base)
    if (c.isSpace()) return QString();
  // StrictMode keeps QUrl from mending a malformed address, as its tolerant mode would. Since the
  // text in base, not the parsed url, is what gets returned, a mended parse would say nothing
  // about the string handed out.
  const QUrl url(base, QUrl::StrictMode);
  // Lower case makes the comparison below independent of how the setting was typed, so "HTTPS"
  // passes like "https".
  const QString scheme = url.scheme().toLower();
  // The tests catch different things. A bare server name without a scheme parses as a relative
  // path, with neither scheme nor host, and is refused; "http:" followed by a mere path has the
  // right scheme but an empty host; a file address has a scheme outside the two allowed ones.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return QString();
  // Paths in this file start without a slash, so the base has to supply exactly one. A base ending
  // in "shop" becomes "shop/", while one already ending in "shop/" stays as it is and gets no
  // double slash.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  // The parts are joined as text, not resolved as a relative link. A base ending in "shop" with
  // the path "support.php" therefore gives "shop/support.php", whereas link resolution without the
  // added slash would have replaced "shop". Path is not escaped, so a query in it has to be
  // written ready for sending.
  return base + Path;
}

// Ties the pages below to the one setting "Site": when it is missing or refused, they all turn
// into "" together. "MainSite", used by the news addresses, is a separate setting and is not a
// fallback for this one.
QString OnSite(const QString& Path) { return OnHost(QStringLiteral("Site"), Path); }

// Starts with the question mark, so it can follow only a path that has no query yet. Behind a path
// such as "add-vk.php?test=vert" it would put a second question mark into the address.
const QString CommunityQuery = QStringLiteral("?utm_source=socialmenu&utm_medium=social&utm_campaign=community");

}  // namespace

// An empty path gives the base itself, with the closing slash added if the setting lacks it. The
// result may thus differ from the stored text by that one character.
QString SiteURL() { return OnSite(QString()); }
// Has a base setting of its own, so it can be unset while the site pages work, and the other way
// round.
QString TrackingGateURL() { return OnHost(QStringLiteral("Tracking"), QStringLiteral("gate.php")); }
QString SupportURL() { return OnSite(QStringLiteral("support.php")); }
QString UpdatePageURL() { return OnSite(QStringLiteral("update.php")); }
QString TutorialURL() { return OnSite(QStringLiteral("tutorial.php")); }
// A plain data file next to the pages, under the same base as UpdatePageURL and DownloadURL, so
// the three cannot point to different servers.
QString UpdatesTextURL() { return OnSite(QStringLiteral("updates.txt")); }
QString DownloadURL() { return OnSite(QStringLiteral("download.php")); }
// A second file beside updates.txt, not a newer form of the same address: both functions stay
// valid and answer different texts.
QString Updates2TextURL() { return OnSite(QStringLiteral("updates2.txt")); }
QString UpdatesFull1PictureURL() { return OnSite(QStringLiteral("updates-full-1.png")); }
QString UpdatesFull2PictureURL() { return OnSite(QStringLiteral("updates-full-2.png")); }
// Differs from UpdatesFull1PictureURL only by the "-ab" before the extension. The choice between
// the two sets of pictures is the caller's; nothing here looks at ProjectABVersion.
QString UpdatesFull1AbPictureURL() { return OnSite(QStringLiteral("updates-full-1-ab.png")); }
QString UpdatesFull2AbPictureURL() { return OnSite(QStringLiteral("updates-full-2-ab.png")); }
QString NewFeaturesPageURL() { return OnSite(QStringLiteral("new-features.php")); }
QString CutVideoHelpURL() { return OnSite(QStringLiteral("kak-razrezat-video.php")); }
QString ChromaKeyHelpURL() { return OnSite(QStringLiteral("kak-zamenit-fon-na-video.php")); }
QString AnimatedTextHelpURL() { return OnSite(QStringLiteral("how-to-add-text-with-animation.php")); }
QString PanZoomHelpURL() { return OnSite(QStringLiteral("effekty-dvizheniya.php")); }
QString PostcardHelpURL() { return OnSite(QStringLiteral("kak-sdelat-videootkrytku.php")); }
QString CensorshipHelpURL() { return OnSite(QStringLiteral("kak-sdelat-cenzuru.php")); }
QString TextToSpeechHelpURL() { return OnSite(QStringLiteral("ozvuchka-neyrosetyu.php")); }
// One of three functions that lead to the same page, told apart by utm_campaign alone: "start"
// here, "3run" in CrossSalesOrderPageURL and "5run" in CrossSalesKXOrderPageURL. A new page name
// has to be entered in all three.
QString ScreenRecorderPageURL() {
  return OnSite(QStringLiteral("from-soft-special.php?utm_source=cross&utm_medium=tessaromedia&utm_campaign=start"));
}

// The order is part of the result: index 0 carries test=vert, index 1 test=horiz, index 2 the
// campaign query. The array keeps three entries even without a usable "Site"; each is then "", so
// a caller tests the entry, not the size.
std::array<QString, 3> VKCommunityURLs() {
  return {OnSite(QStringLiteral("add-vk.php?test=vert")), OnSite(QStringLiteral("add-vk.php?test=horiz")),
          OnSite(QStringLiteral("add-vk.php") + CommunityQuery)};
}

// Keeps the order of VKCommunityURLs (vert, horiz, campaign), so one index picks the matching
// variant from either array.
std::array<QString, 3> YouTubeCommunityURLs() {
  return {OnSite(QStringLiteral("add-youtube.php?test=vert")), OnSite(QStringLiteral("add-youtube.php?test=horiz")),
          OnSite(QStringLiteral("add-youtube.php") + CommunityQuery)};
}

// The query is joined to the path before OnSite is called. Added to the result instead, it would
// turn the "" of an unset base into a lone "?utm_source=...", which no longer tests as empty.
QString OKCommunityURL() { return OnSite(QStringLiteral("add-ok.php") + CommunityQuery); }
// The query is written in full here, since its values differ from those in CommunityQuery.
QString EffectsPackURL() { return OnSite(QStringLiteral("effects-pack.php?utm_source=adprod&utm_medium=effects")); }
QString NewTemplatesURL() {
  return OnSite(QStringLiteral("new-templates.php?utm_source=deridazu&utm_medium=store&utm_campaign=3run"));
}
QString DataTemplateURL() { return OnSite(QStringLiteral("data-template.txt")); }
// Ends with a slash because it names a folder, so a file name can follow directly. Test for ""
// before adding one: "" plus "a.mp4" is just "a.mp4", which has lost every sign that the server
// was not set.
QString FootageFolderURL() { return OnHost(QStringLiteral("FileServer"), QStringLiteral("tsfoot/")); }
// Address and key are two settings read separately, so one can be present without the other. A
// caller that needs both has to test both.
QString MusicLibraryURL() { return OnHost(QStringLiteral("MusicLibrary"), QStringLiteral("get.php")); }
// A key, not an address, so it bypasses OnHost: no scheme test applies and no slash is added.
// Blanks at its ends are cut, unlike those of SpeechKey.
QString MusicLibraryKey() { return HostSetting(QStringLiteral("MusicLibraryKey")); }
QString SpeechURL() { return OnHost(QStringLiteral("Speech"), QStringLiteral("voice_api.php")); }
// The key is sent as it stands, untrimmed.
QString SpeechKey() { return HostSetting(QStringLiteral("SpeechKey"), false); }
// A folder like FootageFolderURL, closed by a slash for the file name to follow, but under a base
// setting of its own. The capital letters in the path are kept as written, and many servers tell
// case apart.
QString PostcardTemplatesFolderURL() {
  return OnHost(QStringLiteral("DistributionServer"), QStringLiteral("TSRO/tspostcard/"));
}
// The data and its two pictures share one base and one folder, so the three functions answer ""
// together. When the folder changes, all three literals have to change with it.
QString NewsDataURL() { return OnHost(QStringLiteral("MainSite"), QStringLiteral("news2/news2.dat")); }
QString NewsPictureAURL() { return OnHost(QStringLiteral("MainSite"), QStringLiteral("news2/news2_a.png")); }
QString NewsPictureBURL() { return OnHost(QStringLiteral("MainSite"), QStringLiteral("news2/news2_b.png")); }
// The setting holds the whole address, so no path is joined to it. The tests in OnHost do not
// apply either: the caller gets the stored text, trimmed, whatever its scheme, or "".
QString ProblemsFormURL() { return HostSetting(QStringLiteral("ProblemsForm")); }
// Two independent settings: either entry can be "" while the other is filled, so having the first
// page says nothing about the second. As in ProblemsFormURL, the stored text comes back trimmed
// but otherwise untested.
std::array<QString, 2> ReviewPageURLs() {
  return {HostSetting(QStringLiteral("ReviewPage1")), HostSetting(QStringLiteral("ReviewPage2"))};
}
// Shares its page with ScreenRecorderPageURL and CrossSalesKXOrderPageURL, so the campaign value
// is what tells the visits apart. Making two of these values equal would merge their counts.
QString CrossSalesOrderPageURL() {
  return OnSite(QStringLiteral("from-soft-special.php?utm_source=cross&utm_medium=tessaromedia&utm_campaign=3run"));
}
QString CrossSalesKXOrderPageURL() {
  return OnSite(QStringLiteral("from-soft-special.php?utm_source=cross&utm_medium=tessaromedia&utm_campaign=5run"));
}

// ---- Texts ----

// General captions, conversion, device and search prompts.
const QString TxtGeneralAuthor = QStringLiteral("Автор");
const QString TxtGeneralVersion = QStringLiteral("Версия");
const QString TxtGeneralFrame = QStringLiteral("Кадр");
// The dots and the wording mark this as a prompt inside a field, as in the next two. A prompt of
// this kind must not be taken for something the user typed.
const QString TxtGeneralEnterFormatName = QStringLiteral("Введите название формата...");
const QString TxtGeneralEnterPhoneModel = QStringLiteral("Введите модель телефона...");
const QString TxtGeneralEnterSiteName = QStringLiteral("Введите название сайта...");
const QString TxtGeneralCustom = QStringLiteral("Пользовательские");
const QString TxtGeneralGrayscale = QStringLiteral("Оттенки серого");
const QString TxtGeneralClose = QStringLiteral("Закрыть");
const QString TxtGeneralCancel = QStringLiteral("Отмена");
const QString TxtGeneralDone = QStringLiteral("Готово");
const QString TxtGeneralNext = QStringLiteral("Далее");
const QString TxtGeneralSaveVideo = QStringLiteral("Сохранить видео");
const QString TxtGeneralFromOriginal = QStringLiteral("Из оригинала");
const QString TxtGeneralAuto = QStringLiteral("Авто");
// The brackets and the capital set this apart from TxtTimelineEmptyList, which reads "(пусто)". A
// comparison of shown text with one of them does not match the other.
const QString TxtGeneralEmpty = QStringLiteral("(Пусто)");
const QString TxtGeneralNotFound = QStringLiteral("(Не найдено)");
// The three search hints say that the field is below the hint ("в нижнем поле"). If the field
// moves in the window, the words have to change with it.
const QString TxtGeneralSearchFormatHint = QStringLiteral("Для поиска введите в нижнем поле формат видео...");
const QString TxtGeneralSearchPhoneHint = QStringLiteral("Для поиска введите в нижнем поле название телефона...");
const QString TxtGeneralSearchSiteHint = QStringLiteral("Для поиска введите в нижнем поле название сайта...");

// Unit words.
const QString TxtUnitKbit = QStringLiteral("Кбит");
// Counts bytes, while the word before it counts bits: 800 Кбит are 100 КБ. Taking the wrong one of
// the two puts a shown figure out by a factor of eight.
const QString TxtUnitKB = QStringLiteral("КБ");
const QString TxtUnitMB = QStringLiteral("МБ");
const QString TxtUnitGB = QStringLiteral("ГБ");

// Formats, conversion, DVD and media-information captions.
const QString TxtMediaMono = QStringLiteral("Моно");
const QString TxtMediaStereo = QStringLiteral("Стерео");
const QString TxtMediaSound51 = QStringLiteral("Звук 5.1");
const QString TxtMediaCaptionText = QStringLiteral("Текст надписи");
const QString TxtMediaPlay = QStringLiteral("Воспроизвести");
const QString TxtMediaPause = QStringLiteral("Пауза");
// Names what a click will do, not the present state: this caption belongs to sound that is on, the
// next one to sound that is off. Picking them by the state they seem to name would swap them.
const QString TxtMediaMuteSound = QStringLiteral("Выключить звук");
const QString TxtMediaUnmuteSound = QStringLiteral("Включить звук");
const QString TxtMediaFormat = QStringLiteral("Формат");
const QString TxtMediaVideoFiles = QStringLiteral("Видеофайлы");
const QString TxtMediaMovie = QStringLiteral("Фильм");
const QString TxtMediaBonusVideo = QStringLiteral("Бонус-видео");
const QString TxtMediaEpisode = QStringLiteral("Эпизод");
const QString TxtMediaNoMusic = QStringLiteral("(Нет музыки)");
const QString TxtMediaSavingTemplate = QStringLiteral("Сохранение шаблона");
const QString TxtMediaEnterTemplateName = QStringLiteral("Введите имя шаблона");
const QString TxtMediaStop = QStringLiteral("Остановить");
const QString TxtMediaFileName = QStringLiteral("Имя файла");
const QString TxtMediaDuration = QStringLiteral("Длительность");
const QString TxtMediaFileSize = QStringLiteral("Размер файла");
const QString TxtMediaTotalBitrate = QStringLiteral("Общий битрейт");
// The same word as TxtGeneralAuthor, kept as a constant of its own for the media information. The
// two can be reworded apart, and a correction meant for both has to be made twice.
const QString TxtMediaAuthor = QStringLiteral("Автор");
const QString TxtMediaAlbum = QStringLiteral("Альбом");
const QString TxtMediaTitle = QStringLiteral("Заголовок");
const QString TxtMediaYear = QStringLiteral("Год издания");
const QString TxtMediaCopyright = QStringLiteral("Авторские права");
const QString TxtMediaComment = QStringLiteral("Комментарий");
const QString TxtMediaVideoStream = QStringLiteral("Видеопоток");
const QString TxtMediaAudioStream = QStringLiteral("Аудиопоток");
const QString TxtMediaFileType = QStringLiteral("Тип файла");
const QString TxtMediaCodec = QStringLiteral("Кодек");
const QString TxtMediaBitrate = QStringLiteral("Битрейт");
const QString TxtMediaFrameSize = QStringLiteral("Размер кадра");
const QString TxtMediaAspectRatio = QStringLiteral("Соотношение сторон");
const QString TxtMediaFrameRate = QStringLiteral("Частота кадров");
// The doubled backslash is an escape: the user sees "кадров\сек." with one. Written singly, it
// would start an escape sequence in the literal.
const QString TxtMediaFramesPerSecond = QStringLiteral("кадров\\сек.");
const QString TxtMediaLanguage = QStringLiteral("Язык");
const QString TxtMediaChannelCount = QStringLiteral("Количество каналов");
const QString TxtMediaSampleRate = QStringLiteral("Частота дискретизации");

// Effect names of the preview.
const QString TxtPreviewEffectOldMovie = QStringLiteral("Старое кино");
const QString TxtPreviewEffectNegative = QStringLiteral("Негатив");
const QString TxtPreviewEffectEngraving = QStringLiteral("Эффект гравюры");
const QString TxtPreviewEffectFlipHorizontal = QStringLiteral("Отразить по горизонтали");
const QString TxtPreviewEffectFlipVertical = QStringLiteral("Отразить по вертикали");
const QString TxtPreviewEffectEmboss = QStringLiteral("Эффект рельефа");
const QString TxtPreviewEffectPixelate = QStringLiteral("Пикселизация");
const QString TxtPreviewEffectLighten = QStringLiteral("Осветлить");
const QString TxtPreviewEffectDarken = QStringLiteral("Затемнить");
const QString TxtPreviewEffectSpray = QStringLiteral("Эффект спрея");
const QString TxtPreviewEffectColorNoise = QStringLiteral("Цветной шум");
const QString TxtPreviewEffectAvatar = QStringLiteral("Аватар");
const QString TxtPreviewEffectHue = QStringLiteral("Цветовой тон");
const QString TxtPreviewEffectAutoWhiteBalance = QStringLiteral("Автобаланс белого");
const QString TxtPreviewEffectAutoLevels = QStringLiteral("Авто-уровни");
// Shortened with a full stop, where the other effect names are written out. The full wording is
// longer, so check the room on the screen before restoring it.
const QString TxtPreviewEffectOriginalSize = QStringLiteral("Оригин. размер");
// Brackets make this a different text from TxtGeneralAuto and TxtTimelineAutoColor, which both
// read "Авто".
const QString TxtPreviewEffectAuto = QStringLiteral("(Авто)");

// File dialogs, project, postcard and cutting wizards.
const QString TxtWizardRecentlyChosen = QStringLiteral("Недавно выбранные");
const QString TxtWizardSearchResults = QStringLiteral("Результаты поиска");
const QString TxtWizardChooseFolder = QStringLiteral("Выберите папку...");
const QString TxtWizardFiles = QStringLiteral("файлы");
const QString TxtWizardMusicFiles = QStringLiteral("Музыкальные файлы");
const QString TxtWizardPhotos = QStringLiteral("Фотографии");
const QString TxtWizardVideosAndPhotos = QStringLiteral("Видео и фото");
const QString TxtWizardAllFiles = QStringLiteral("Все файлы");
const QString TxtWizardClipsAdded = QStringLiteral("Добавлено клипов");
const QString TxtWizardAddClipsToProject = QStringLiteral("Добавьте клипы в проект...");
const QString TxtWizardProjectDuration = QStringLiteral("Длительность проекта");
// The colon belongs to the text, here and in the next caption, but not in TxtWizardProjectDuration
// above. Code that adds a colon of its own would double it for these two.
const QString TxtWizardVideoDuration = QStringLiteral("Длительность видео:");
const QString TxtWizardMusicDuration = QStringLiteral("Длительность музыки:");
const QString TxtWizardProcessing = QStringLiteral("Идет обработка..");
// Same words as TxtWizardCutChooseSourceVideo: the postcard and the cutting wizard each have their
// own constant for the step, so one can be reworded without touching the other.
const QString TxtWizardPostcardChooseSourceVideo = QStringLiteral("Выберите исходное видео");
const QString TxtWizardChoosePostcard = QStringLiteral("Выберите открытку");
const QString TxtWizardSetVideoPosition = QStringLiteral("Задайте положение видео");
const QString TxtWizardTrimVideoOptional = QStringLiteral("Обрезка видео (не обязательно)");
const QString TxtWizardWritePostcardText = QStringLiteral("Напишите свой текст для открытки");
const QString TxtWizardChoosePostcardMusic = QStringLiteral("Выберите фоновую музыку для открытки");
const QString TxtWizardPostcardChooseVideoFormat = QStringLiteral("Выберите формат видео");
const QString TxtWizardPleaseChoosePostcardVideo = QStringLiteral("Пожалуйста, выберите видео для открытки.");
const QString TxtWizardPleaseChoosePostcard = QStringLiteral("Пожалуйста, выберите открытку.");
const QString TxtWizardCutChooseSourceVideo = QStringLiteral("Выберите исходное видео");
const QString TxtWizardSplitIntoFragments = QStringLiteral("Разделите файл на фрагменты");
const QString TxtWizardCutChooseVideoFormat = QStringLiteral("Выберите формат видео");
const QString TxtWizardYourText = QStringLiteral("Ваш текст");
const QString TxtWizardVideoPostcard = QStringLiteral("Видеооткрытка");
const QString TxtWizardUnmuteSound = QStringLiteral("Включить звук");
const QString TxtWizardMuteSound = QStringLiteral("Выключить звук");
// The closing blank is part of the text, for what follows it: with 3 behind it, it reads "Клип 3".
// Trimming the literal would give "Клип3".
const QString TxtWizardClipPrefix = QStringLiteral("Клип ");
const QString TxtWizardRemoveCut = QStringLiteral("Удалить обрезку");
// Built to stand between a name and a number, with a hyphen in front and a blank behind: "film",
// this text and 2 give "film-Обрезка 2".
const QString TxtWizardCutSuffix = QStringLiteral("-Обрезка ");
// "#XX" is shown to the user as it stands, as the mark to type into a file name; it is not a
// marker to fill in before display. The code that swaps it for the number of the cut has to look
// for these same characters.
const QString TxtWizardSaveAsCutNumbered = QStringLiteral("Сохранить как (#XX в имени будет заменено на порядковый номер обрезки)");
const QString TxtWizardOpenVideoFolder = QStringLiteral("Открыть  папку  с  видео");
// Ends in a blank after the colon, like the next caption, so a value can follow at once. Captions
// such as TxtWizardVideoDuration end at the colon and leave the gap to the caller.
const QString TxtWizardDvdLanguage = QStringLiteral("Язык DVD: ");
const QString TxtWizardVideoLanguage = QStringLiteral("Язык видео: ");
// The three unit texts carry their own blanks, so numbers and units can be joined without
// separators: 1, 5 and 7 give "1 ч. 5 мин. 7 сек.". The seconds have no blank behind them because
// nothing follows.
const QString TxtWizardHours = QStringLiteral(" ч. ");
const QString TxtWizardMinutes = QStringLiteral(" мин. ");
const QString TxtWizardSeconds = QStringLiteral(" сек.");

// Error and confirmation messages.
const QString TxtMessageFrameSaved = QStringLiteral("Текущий кадр успешно сохранен.");
// The question is a part on its own, so the report before it can vary. The masculine "его" has to
// agree with the noun there: "кадр" and "файл" fit, a feminine noun would not.
const QString TxtMessageWantToOpenIt = QStringLiteral("Хотите его открыть?");
// Ends at the colon without a blank or line break, so whatever is put behind it must bring its own
// separator.
const QString TxtMessageCannotSaveImage = QStringLiteral("Не удалось сохранить изображение:");
const QString TxtMessageCannotLoadTemplate = QStringLiteral("Не удалось загрузить выбранный шаблон.");
const QString TxtMessageFileNotFound = QStringLiteral("Файл не найден");
const QString TxtMessageTemplateDescriptionOpenError = QStringLiteral("Ошибка открытия описания шаблона");
const QString TxtMessageTemplateUnpackError = QStringLiteral("Ошибка распаковки файла шаблона");
const QString TxtMessageTemplatePreviewSaveError = QStringLiteral("Ошибка сохранения превью шаблона");
const QString TxtMessageFilePackError = QStringLiteral("Ошибка упаковки файла");
const QString TxtMessageTemplateDescriptionSaveError = QStringLiteral("Ошибка сохранения описания шаблона");
const QString TxtMessageTemplateExistsReplace = QStringLiteral("Шаблон с таким именем уже существует, хотите его заменить?");
const QString TxtMessageCannotOpenChosenFile = QStringLiteral("Не удалось открыть выбранный файл.");
const QString TxtMessageNoDvdInFolder = QStringLiteral("Не удалось найти DVD в указанной папке.");
const QString TxtMessageNoDvdTitles = QStringLiteral("Разделов DVD не найдено.");
const QString TxtMessageFileNotFoundMaybeDeleted = QStringLiteral("Файл не найден, возможно он был удален или переименован.");
const QString TxtMessageDeviceNameExists = QStringLiteral("Устройство с таким названием уже существует.");
const QString TxtMessageCannotOpenForPlayback = QStringLiteral("Не удалось открыть файл для воспроизведения.");
const QString TxtMessageCannotCheckUpdates = QStringLiteral("Не удалось проверить обновления...");
const QString TxtMessageLatestVersion = QStringLiteral("Вы используете самую последнюю версию.");
// Words the case in which the update addresses come back as "". OnHost gives that same answer for
// a base it refuses, so the text can also appear when something unusable is stored in the setting.
const QString TxtMessageUpdatesHostNotSet = QStringLiteral("Адрес сервера обновлений не задан в настройках программы.");
const QString TxtMessageResolutionNotSupported = QStringLiteral("Выбранное разрешение видео не поддерживается кодеком.");
const QString TxtMessageConfirmClearList = QStringLiteral("Вы действительно хотите очистить список?");
const QString TxtMessageCannotAddVideo = QStringLiteral("Не удалось добавить видео. Возможно файл имеет неправильный формат или открыт в другой программе.");
// %s is a printf-style marker, which QString::arg does not fill, as it knows %1 and its like. In
// QString::asprintf, %s means a char pointer, so a QString cannot be passed for it directly. The
// quotation marks around the name are already in the text.
const QString TxtMessageCannotAddFileNoVideoStream = QStringLiteral("Не удалось добавить файл \"%s\" (файл не содержит видеопотока).");
const QString TxtMessageCannotAddImage = QStringLiteral("Не удалось добавить изображение. Возможно файл имеет неправильный формат или открыт в другой программе.");
// Open at the end: the file name goes behind the closing blank, with no marker to replace.
// TxtMessageCannotProcessAudioFile further down is built the same way.
const QString TxtMessageCannotAddVideoFile = QStringLiteral("Не удалось добавить видеофайл ");
const QString TxtMessageCannotAddText = QStringLiteral("Не удалось добавить текст.");
// The nameless form of the message after it. Passing a file name calls for the other constant,
// since this one has no marker and the name would be lost.
const QString TxtMessageFileOpenError = QStringLiteral("Ошибка при открытии файла.\r\nПожалуйста, выберите другой файл.");
const QString TxtMessageFileOpenErrorNamed = QStringLiteral("Ошибка при открытии файла \"%s\".\r\nПожалуйста, выберите другой файл.");
const QString TxtMessageCannotProcessAudioFile = QStringLiteral("Не удалось обработать аудио-файл ");
// The same sentence stands in three constants, this one and the two named "After..." below. To
// change what the user reads in every case, edit all three.
const QString TxtMessageConversionWillStop = QStringLiteral("Процесс конвертации будет остановлен.");
const QString TxtMessageCannotSaveInSourceFormat = QStringLiteral("Сохранение видео в исходном формате не возможно.");
const QString TxtMessageConversionWillStopAfterSourceFormat = QStringLiteral("Процесс конвертации будет остановлен.");
const QString TxtMessageVideoCreateError = QStringLiteral("Ошибка создания видео.");
const QString TxtMessageConversionWillStopAfterCreateError = QStringLiteral("Процесс конвертации будет остановлен.");
// The marker is a capital %S. A case-sensitive replacement of %s passes it over, so the code that
// fills this text has to look for the capital form; TxtConvertCreateError has it too.
const QString TxtMessageDvdDiscNotFound = QStringLiteral("DVD-диск \"%S\" не найден.");
// Word for word the same as TxtInfoProjectChangedSave, with no link between the two.
const QString TxtMessageProjectChangedSave = QStringLiteral("Текущий проект был изменен. Сохранить изменения?");
const QString TxtMessageConversionFinished = QStringLiteral("Конвертация завершена");

// Updates, codec and resolution descriptions, audio buttons, titles and intros, news.
const QString TxtInfoDownloadUpdate = QStringLiteral("Скачать обновление");
const QString TxtInfoLearnMore = QStringLiteral("Узнать больше");
// The codec descriptions are two lines each, broken by \r\n: the name and a verdict, then a
// remark. A place made for two lines cuts off a third, and a display that treats \r and \n as two
// breaks shows a gap.
const QString TxtInfoCodecMpeg4 = QStringLiteral("Mpeg 4. Один из самых популярных кодеков.\r\nПоддерживается большинством DVD плееров.");
const QString TxtInfoCodecDivX = QStringLiteral("DivX. Один из самых популярных кодеков.\r\nПоддерживается большинством DVD плееров.");
const QString TxtInfoCodecXviD = QStringLiteral("XviD. Популярный современный видеокодек.\r\nОсобенность - высокая чёткость на динамических сценах.");
const QString TxtInfoCodecH264 = QStringLiteral("H.264. Наилучший выбор по большинству параметров.\r\nДля проигрывания может потребоваться установить кодек.");
const QString TxtInfoChooseFrameSizeAndQuality = QStringLiteral("Выберите размер кадра и качество видео");
// One marker, for the complete size: with "1280x720" it reads "Будет сохранено в размере
// 1280x720". Width and height do not have markers of their own.
const QString TxtInfoFrameSizeWritten = QStringLiteral("Будет сохранено в размере %s");
// Three markers, filled in this order: the size asked for, the largest allowed, the size that will
// be written. With 5000x5000, 4096x4096 and 4096x4096 the text reads correctly; swapping the first
// two would call the allowed size unsupported. The lower bound 32x32 is fixed in the words, so a
// different minimum in the code needs an edit here.
const QString TxtMessageFrameSizeOutOfRange =
    QStringLiteral("Размер кадра %s не поддерживается выбранным форматом: допустимы размеры от 32x32 до %s. Видео будет сохранено в размере %s.");
const QString TxtInfoMobileVideoSettings = QStringLiteral("Настройки видео для мобильного устройства");
const QString TxtInfoWebVideoSettings = QStringLiteral("Настройки видео для размещения на сайте");
const QString TxtInfoCodecH265 = QStringLiteral("H.265. Лучшая степень сжатия, высокие требования к аппаратным ресурсам.\r\nДля проигрывания может потребоваться установить кодек.");
const QString TxtInfoAddSlidesToProject = QStringLiteral("Пожалуйста, добавьте слайды, видео или фотографии в проект.");
const QString TxtInfoYouTubeModuleNotFound = QStringLiteral("Не удалось найти модуль для загрузки на YouTube.");
const QString TxtInfoOpenInBuiltInPlayer = QStringLiteral("Открыть во встроенном плеере");
const QString TxtInfoOpenVideoOnSite = QStringLiteral("Открыть видео на сайте");
// The closing sentence about support is repeated in the next two messages. It is part of each
// literal, so a change to it has to be made in all three.
const QString TxtUploadLoginEmpty = QStringLiteral("Логин или пароль не могут быть пустые.\r\nЕсли эта ошибка будет повторяться, пожалуйста, обратитесь в службу поддержки.");
const QString TxtUploadLoginWrong = QStringLiteral("Введённые логин или пароль на YouTube неправильные. Пожалуйста, проверьте ваши данные. При вводе пароля убедитесь, что у вас установлена правильная раскладка клавиатуры.\r\nЕсли эта ошибка будет повторяться, пожалуйста, обратитесь в службу поддержки.");
const QString TxtUploadNoAnswer = QStringLiteral("Не удалось получить ответ от сервера, проверьте подключение к интернету.\r\nЕсли эта ошибка будет повторяться, пожалуйста, обратитесь в службу поддержки.");
// A question, unlike its neighbours, so it needs a box with a way to say no.
const QString TxtUploadInterrupted = QStringLiteral("Загрузка была прервана. Вы хотите загрузить видео повторно?");
const QString TxtUploadFinished = QStringLiteral("Создание видео успешно завершено.");
const QString TxtInfoCreateIntro = QStringLiteral("Создать заставку");
const QString TxtInfoCreateTitles = QStringLiteral("Создать титры");
const QString TxtInfoEditTitles = QStringLiteral("Редактирование титров");
const QString TxtInfoProjectNotSavedSaveNow = QStringLiteral("Текущий проект не сохранен. Сохранить его сейчас?");
const QString TxtInfoProjectChangedSave = QStringLiteral("Текущий проект был изменен. Сохранить изменения?");
const QString TxtInfoMakerNews = QStringLiteral("Новости VLM Software");
const QString TxtCrossSalesHeadline = QStringLiteral("VLM Слайд-Студия — слайд-шоу и фильмы за один вечер");
// First half of one sentence that runs on into the next constant: no full stop here, a small
// letter there. Show the two in this order and directly after one another; TxtCrossSalesKXLead1
// and its successor are split in the same way.
const QString TxtCrossSalesLead1 = QStringLiteral("Соберите фотографии и видео в красивый фильм");
const QString TxtCrossSalesLead2 = QStringLiteral("с музыкой, титрами и переходами.");
// The size is part of the type. A sixth line without raising the 5 does not compile, but with
// fewer lines the compiler stays silent and fills the remaining entries with empty strings, which
// would show as blank features.
const std::array<QString, 5> TxtCrossSalesFeatures{
    QStringLiteral("Более 300 переходов и анимированных эффектов"),
    QStringLiteral("Готовые шаблоны слайд-шоу для любого праздника"),
    QStringLiteral("Музыкальная коллекция и запись голоса"),
    QStringLiteral("Титры, коллажи и заставки в пару щелчков"),
    QStringLiteral("Сохранение для ТВ, телефона и интернета"),
};
// Holds a literal percent sign besides the marker: "40 %!". Replacing %s by itself leaves that
// sign alone, whereas a printf-style formatter would take "%!" for the start of another
// conversion. The marker stands for the last day of the offer, and TxtMonthNames has its month
// names in the genitive this sentence needs.
const QString TxtCrossSalesOffer = QStringLiteral("Только до %s — «VLM Слайд-Студия» со скидкой 40 %!");
const QString TxtCrossSalesKXHeadline = QStringLiteral("VLM Аудио-Цех — чистый звук без лишних забот");
const QString TxtCrossSalesKXLead1 = QStringLiteral("Обрезайте, склеивайте и улучшайте записи");
const QString TxtCrossSalesKXLead2 = QStringLiteral("прямо на волновой форме.");
// Same shape as TxtCrossSalesFeatures, five lines in a fixed order, so code that lays out one list
// by its size can lay out the other.
const std::array<QString, 5> TxtCrossSalesKXFeatures{
    QStringLiteral("Запись с микрофона и любого источника звука"),
    QStringLiteral("Удаление шума и выравнивание громкости"),
    QStringLiteral("Более 40 звуковых эффектов и фильтров"),
    QStringLiteral("Нарезка мелодий для звонка и склейка треков"),
    QStringLiteral("Сохранение в MP3, WAV, FLAC и другие форматы"),
};
// Built like TxtCrossSalesOffer, with the same single marker and the same literal "40 %!", so both
// can be filled by the same replacement of %s.
const QString TxtCrossSalesKXOffer = QStringLiteral("Только до %s — «VLM Аудио-Цех» со скидкой 40 %!");
const QString TxtInfoFollowNewProducts = QStringLiteral("Следить за новыми продуктами и акциями");
const QString TxtInfoClose = QStringLiteral("Закрыть");
const QString TxtInfoDeleteLayer = QStringLiteral("Удалить слой");

// Conversion, export, chroma-key, web-camera and crop messages.
const QString TxtConvertInvalidValue = QStringLiteral("Недопустимое значение. \r\nИспользуйте клавишу ESC, чтобы отказаться от изменений");
// The short form of the caption after it; TxtConvertResume and its long form repeat the pattern.
// Swap both forms together, or a button and its longer text would name opposite actions.
const QString TxtConvertPause = QStringLiteral("Приостановить");
const QString TxtConvertPauseConversion = QStringLiteral("Приостановить конвертацию");
const QString TxtConvertResume = QStringLiteral("Возобновить");
const QString TxtConvertResumeConversion = QStringLiteral("Возобновить конвертацию");
const QString TxtConvertStabilizationNotForDvd = QStringLiteral("Стабилизация видео недоступна для DVD. Необходимо предварительно сконвертировать видео в другой формат.");
const QString TxtConvertStabilizationOnlyForVideo = QStringLiteral("Стабилизация изображения возможна только для видеофайлов.");
const QString TxtConvertConfirmStopConversion = QStringLiteral("Остановить конвертацию?");
const QString TxtConvertCreateError = QStringLiteral("Ошибка создания  %S.");
const QString TxtConvertOutputFileMaybeOpen = QStringLiteral("Возможно записываемый файл открыт в другой программе.");
const QString TxtConvertErrorDescription = QStringLiteral("Описание ошибки:");
const QString TxtConvertCannotCreateVideoStream = QStringLiteral("Не удалось создать видеопоток.");
// Two whole numbers: frames written, then frames expected. With 90 and 100 it reads "Записано
// кадров: 90 из 100."; the other way round it would claim more frames than there should be.
const QString TxtConvertFramesMissing = QStringLiteral("Записано кадров: %d из %d.");
const QString TxtConvertAudioNotAdded = QStringLiteral("Звук не добавлен в видео.");
const QString TxtConvertOutputEmpty = QStringLiteral("Файл видео не записан.");
// The name of the step goes between the quotation marks, so it is passed without marks of its own.
// The next text takes the same single value but says "not supported yet" instead of "not
// finished".
const QString TxtConvertStepNotFinished = QStringLiteral("Этап \"%s\" не завершен.");
const QString TxtConvertStepNotAvailable = QStringLiteral("Этап \"%s\" пока не поддерживается.");
const QString TxtConvertCannotCreateWorkFolder = QStringLiteral("Не удалось создать папку.");
const QString TxtConvertFileNotFoundNamed = QStringLiteral("Не найден файл %s.");
const QString TxtConvertExportFolderNotEmpty = QStringLiteral("Выбранная для экспорта папка не пустая.\r\nПродолжить экспорт?");
// The path is followed directly by a line break, so nothing but the path belongs in the marker; a
// full stop added to it would read as part of the folder name.
const QString TxtConvertCannotCreateExportFolder = QStringLiteral("Не удалось создать папку %s\r\nЭкспорт проекта не выполнен.");
const QString TxtConvertExportFinishedOpenFolder = QStringLiteral("Экспорт проекта успешно завершен. Вы хотите открыть папку для просмотра?");
// The marker has a line to itself between two breaks, which leaves room for a list. Several names
// have to arrive joined by line breaks but without one at the end, or an empty line appears before
// the last sentence.
const QString TxtConvertExportFilesNotCopied = QStringLiteral("Не удалось скопировать файлы:\r\n%s\r\nЭкспорт проекта выполнен не полностью.");
// The marker opens the sentence, so the value passed becomes its beginning: the name or path of
// the existing file, not a phrase.
const QString TxtConvertFileExistsReplace = QStringLiteral("%s уже существует.\r\nЗаменить?");
const QString TxtConvertSameAsSource = QStringLiteral("Файл совпадает с исходным видео");
const QString TxtConvertChooseExportFolder = QStringLiteral("Выберите папку для экспорта проекта...");
const QString TxtConvertExportingProject = QStringLiteral("Идет экспорт проекта..");
const QString TxtConvertConfirmOverwrite = QStringLiteral("Подтвердить перезапись файла");
const QString TxtConvertChromaChooseVideo = QStringLiteral("Выберите видео для замены фона");
const QString TxtConvertChromaChooseBackgroundFile = QStringLiteral("Выберите файл для нового фона");
const QString TxtConvertChromaChooseBackgroundColor = QStringLiteral("Выберите цвет фона для замены");
const QString TxtConvertChromaSetParameters = QStringLiteral("Задайте параметры для замены фона и положение видео");
// The note in brackets tells the user that the step can be left out, as it does for the music step
// below. If a step becomes required, its caption has to lose the note.
const QString TxtConvertChromaTrimOptional = QStringLiteral("Обрезка видео (можно пропустить)");
const QString TxtConvertChromaChooseMusicOptional = QStringLiteral("Выберите фоновую музыку (можно пропустить)");
const QString TxtConvertChromaChooseVideoFormat = QStringLiteral("Выберите формат видео");
const QString TxtConvertChooseBackgroundColor = QStringLiteral("Выбрать цвет фона");
const QString TxtConvertChooseOtherBackgroundColor = QStringLiteral("Выбрать другой цвет фона");
const QString TxtConvertChromaKey = QStringLiteral("Хромакей");
// Quotes the word on the button by hand. It matches TxtGeneralNext today; if that caption changes,
// this text and the postcard texts that also quote «Далее» have to follow.
const QString TxtConvertChromaResultNext = QStringLiteral("Если результат вас устраивает, то просто нажмите \"Далее\".");
// Describes the markers by colour: black here for video, blue in TxtTimelineTrimAudioMarkersHint
// for audio. Recolouring the markers makes the matching hint wrong.
const QString TxtConvertTrimVideoMarkersHint = QStringLiteral("Для обрезки видео передвигайте черные маркеры внизу плеера.");
const QString TxtConvertCanReplaceSound = QStringLiteral("Вы можете заменить звук на видео.");
const QString TxtConvertCannotAddBackgroundFile = QStringLiteral("Не удалось добавить файл нового фона.\r\nВыберите видеофайл или файл изображения.");
const QString TxtConvertChromaPickPoint = QStringLiteral("Выберите любую точку на видео, соответствующую фону хромакей");
const QString TxtConvertWebcamRecordingStop = QStringLiteral("Идет запись с веб-камеры. Остановить запись?");
const QString TxtConvertWebcamConnectError = QStringLiteral("Ошибка подключения. Выбранное видеоустройство возможно уже используется другой программой.");
const QString TxtConvertCannotSetMode = QStringLiteral("Не удалось установить данный режим.");
const QString TxtConvertWebcamDisconnected = QStringLiteral("Веб-камера отключена пользователем. Запись остановлена.");
const QString TxtConvertMicrophoneDisconnected = QStringLiteral("Микрофон отключен пользователем. Запись остановлена.");
const QString TxtConvertWebcamRecordError = QStringLiteral("Ошибка записи. Выбранное видеоустройство возможно уже используется другой программой.");
// One string with two halves split by the bar: what the user reads, then the pattern that selects
// the files. The pattern shown in brackets is only text in this form, so a new extension has to be
// written on both sides. Qt's own dialogs use a different form, with the patterns taken from the
// brackets and ";;" between filters.
const QString TxtConvertMkvFileFilter = QStringLiteral("MKV файлы (*.mkv)|*.mkv");
const QString TxtConvertRecordingStatus = QStringLiteral("Идет запись: %s");
// The size comes as a ready text and the rate as a whole number: 1280x720 and 30 give "(1280x720,
// 30 fps)". The next constant is the same without the rate, so a call that has none does not have
// to invent a number.
const QString TxtConvertRecordingSizeFps = QStringLiteral("(%s, %d fps)");
const QString TxtConvertRecordingSize = QStringLiteral("(%s)");
const QString TxtConvertStartRecording = QStringLiteral("Начать запись");
const QString TxtConvertStopRecording = QStringLiteral("Остановить запись");
const QString TxtConvertNotSelected = QStringLiteral("Не выбрано");
const QString TxtConvertNoSound = QStringLiteral("Без звука");
const QString TxtConvertNoDevices = QStringLiteral("Устройства не найдены");
const QString TxtConvertCropVideo = QStringLiteral("Кадрирование видео");
const QString TxtConvertCropPhoto = QStringLiteral("Кадрирование фото");
const QString TxtConvertCameraOff = QStringLiteral("Камера выключена");
// On and off here are actions to offer, while TxtConvertCameraOff above states a condition. The
// two kinds must not be exchanged: "Камера выключена" on a button would not say what pressing it
// does.
const QString TxtConvertTurnCameraOn = QStringLiteral("Включить камеру");
const QString TxtConvertTurnCameraOff = QStringLiteral("Выключить камеру");
const QString TxtConvertNewRecording = QStringLiteral("Новая запись");
const QString TxtConvertCannotLoadPreviewFile = QStringLiteral("Не удалось загрузить файл предпросмотра.");
const QString TxtConvertFileSaveErrorNotSaved = QStringLiteral("Ошибка сохранения файла. Файл не сохранен.");
// Two messages for one failure, with different consequences: the one above says the file was not
// saved, this one that it was not added to the project.
const QString TxtConvertFileSaveErrorNotAdded = QStringLiteral("Ошибка сохранения файла. Файл в проект не добавлен.");
const QString TxtConvertRecordingNotSavedSave = QStringLiteral("Текущий видеоролик не был сохранен. Сохранить?");
const QString TxtConvertInvalidProportions = QStringLiteral("Недопустимые пропорции. Значения будут изменены.");

// Month names in the genitive, then the words for the end of a month.
const std::array<QString, 13> TxtMonthNames{
    QStringLiteral("января"),
    QStringLiteral("февраля"),
    QStringLiteral("марта"),
    QStringLiteral("апреля"),
    QStringLiteral("мая"),
    QStringLiteral("июня"),
    QStringLiteral("июля"),
    QStringLiteral("августа"),
    QStringLiteral("сентября"),
    QStringLiteral("октября"),
    QStringLiteral("ноября"),
    QStringLiteral("декабря"),
    QStringLiteral("конца месяца"),
};

// Message-box captions and buttons.
const QString TxtMsgBoxWarning = QStringLiteral("Предупреждение");
const QString TxtMsgBoxYes = QStringLiteral("Да");

// Blend modes: 43 pairs of a mode name followed by the flag "1".
const std::array<QString, 86> TxtBlendModes{
    QStringLiteral("Обычное"), QStringLiteral("1"),
    QStringLiteral("Сложение"), QStringLiteral("1"),
    QStringLiteral("Вычитание"), QStringLiteral("1"),
    QStringLiteral("Деление"), QStringLiteral("1"),
    QStringLiteral("Умножение"), QStringLiteral("1"),
    QStringLiteral("Режим OR"), QStringLiteral("1"),
    QStringLiteral("Режим AND"), QStringLiteral("1"),
    QStringLiteral("Режим XOR"), QStringLiteral("1"),
    QStringLiteral("Максимально светлое"), QStringLiteral("1"),
    QStringLiteral("Минимально темное"), QStringLiteral("1"),
    QStringLiteral("Среднее"), QStringLiteral("1"),
    QStringLiteral("Осветление"), QStringLiteral("1"),
    QStringLiteral("Негатив"), QStringLiteral("1"),
    QStringLiteral("Исключение"), QStringLiteral("1"),
    QStringLiteral("Перекрытие"), QStringLiteral("1"),
    QStringLiteral("Жесткий свет"), QStringLiteral("1"),
    QStringLiteral("Мягкий свет"), QStringLiteral("1"),
    QStringLiteral("Режим XFader"), QStringLiteral("1"),
    QStringLiteral("Осветление основы"), QStringLiteral("1"),
    QStringLiteral("Затемнение основы"), QStringLiteral("1"),
    QStringLiteral("Осветление основы - Инверсия"), QStringLiteral("1"),
    QStringLiteral("Затемнение основы - Инверсия"), QStringLiteral("1"),
    QStringLiteral("Мягкое осветление"), QStringLiteral("1"),
    QStringLiteral("Мягкое затемнение"), QStringLiteral("1"),
    QStringLiteral("Отражение"), QStringLiteral("1"),
    QStringLiteral("Свечение"), QStringLiteral("1"),
    QStringLiteral("Замораживание"), QStringLiteral("1"),
    QStringLiteral("Поглощение"), QStringLiteral("1"),
    QStringLiteral("Субстрактивный"), QStringLiteral("1"),
    QStringLiteral("Интерполяция"), QStringLiteral("1"),
    QStringLiteral("Отпечаток"), QStringLiteral("1"),
    QStringLiteral("Красный"), QStringLiteral("1"),
    QStringLiteral("Зеленый"), QStringLiteral("1"),
    QStringLiteral("Синий"), QStringLiteral("1"),
    QStringLiteral("Цветовой тон"), QStringLiteral("1"),
    QStringLiteral("Насыщенность"), QStringLiteral("1"),
    QStringLiteral("Цветность"), QStringLiteral("1"),
    QStringLiteral("Светимость"), QStringLiteral("1"),
    QStringLiteral("Стерео - черно-белое"), QStringLiteral("1"),
    QStringLiteral("Стерео - цветное"), QStringLiteral("1"),
    QStringLiteral("Стерео - цвет Дюбуа"), QStringLiteral("1"),
    QStringLiteral("Стерео - выравнивание"), QStringLiteral("1"),
    QStringLiteral("Стерео - случайное"), QStringLiteral("1"),
};

// Effects page and effect presets.
const QString TxtEffectsChoosePresetToDelete = QStringLiteral("Выберите пресет для удаления");
// The name stands bare at the end, right before the question mark, so a name that ends in
// punctuation runs into it.
const QString TxtEffectsConfirmDeletePreset = QStringLiteral("Вы хотите удалить пресет %s?");
const QString TxtEffectsBasic = QStringLiteral("Основные");
const QString TxtEffectsClassic = QStringLiteral("Классические");
const QString TxtEffectsBrightnessContrastSaturation = QStringLiteral("Яркость, контраст, насыщенность");
// The direction is part of the wording: against the clock here, with the clock in the next.
// Turning the same way twice equals TxtEffectsRotate180, so a mix-up of the two shows only in a
// single turn.
const QString TxtEffectsRotate90CounterClockwise = QStringLiteral("Повернуть на 90 против часовой");
const QString TxtEffectsRotate90Clockwise = QStringLiteral("Повернуть на 90 по часовой");
const QString TxtEffectsRotate180 = QStringLiteral("Повернуть на 180 градусов");
const QString TxtEffectsCurves = QStringLiteral("Кривые");
const QString TxtEffectsToning = QStringLiteral("Тонирование");
const QString TxtEffectsMaskWithEffects = QStringLiteral("Маска с эффектами");
const QString TxtEffectsLightEffects = QStringLiteral("Световые эффекты");
const QString TxtEffectsVignetting = QStringLiteral("Виньетирование");
const QString TxtEffectsFilmGrain = QStringLiteral("Пленочное зерно");
const QString TxtEffectsLevels = QStringLiteral("Уровни");
const QString TxtEffectsShake = QStringLiteral("Тряска");
const QString TxtEffectsLintOrScratches = QStringLiteral("Ворсинки или царапины");
const QString TxtEffectsHorizontalStripes = QStringLiteral("Горизонтальные полосы");
const QString TxtEffectsVerticalStripes = QStringLiteral("Вертикальные полосы");
const QString TxtEffectsEffectsPreview = QStringLiteral("Предпросмотр эффектов");
const QString TxtEffectsVideoOverlay = QStringLiteral("Наложение видео");
const QString TxtEffectsEnterPresetName = QStringLiteral("Вы должны ввести имя сохраняемого пресета");
const QString TxtEffectsAddEffectsToSavePreset = QStringLiteral("Для сохранения пресета, добавьте эффекты");
// Lists the nine characters that Windows does not allow in file names. The backslash and the
// quotation mark are escaped in the source and appear singly on screen. The text only explains the
// rule, so the check that enforces it has to use the same list.
const QString TxtEffectsTemplateNameForbiddenChars = QStringLiteral("Имя шаблона не должно содержать следующих знаков: \\ / : * ? \" > < |");
// The marker between the brackets takes the reason of the failure. The two breaks in front of it
// leave an empty line, which sets the reason apart from the advice.
const QString TxtEffectsCannotDownloadVideoBackground = QStringLiteral("Не удалось скачать файл видеофона из сети Интернет. Проверьте подключение и попробуйте еще раз.\r\n\r\n(%s)");
// Fits the case in which FootageFolderURL answers "", which covers a missing "FileServer" setting
// as well as one that OnHost refuses.
const QString TxtFootageServerNotSet = QStringLiteral("Адрес сервера видеофонов не задан в настройках программы.");
// Starts with a small letter and has no full stop, so it reads as a clause inside another text,
// such as between the brackets of TxtEffectsCannotDownloadVideoBackground, and not as a message by
// itself.
const QString TxtFootageNoSignature = QStringLiteral("сервер прислал не видеофон");
const QString TxtEffectsPreviewProcessingError = QStringLiteral("В процессе обработки файла произошла ошибка.\r\nПредпросмотр невозможен.");
const QString TxtEffectsEffectAlreadyAdded = QStringLiteral("Видеоэффект уже добавлен");
const QString TxtEffectsMyEffects = QStringLiteral("Мои эффекты");

// Colour dialog, audio lanes, timeline hints, music library.
const QString TxtTimelineProjectLoadErrorNewVersion = QStringLiteral("Ошибка загрузки проекта.\r\nИспользуйте новую версию программы.");
const QString TxtTimelineClearMusicTrack = QStringLiteral("Очистить звуковую дорожку");
const QString TxtTimelineClearVoiceTrack = QStringLiteral("Очистить дорожку голосовых комментариев");
const QString TxtTimelineAddAudioFile = QStringLiteral("Добавить аудиофайл");
const QString TxtTimelineAddMicrophoneRecord = QStringLiteral("Добавить запись с микрофона");
const QString TxtTimelineDeleteAudioFile = QStringLiteral("Удалить аудиофайл");
const QString TxtTimelineDeleteMicrophoneRecord = QStringLiteral("Удалить запись с микрофона");
const QString TxtTimelineUnmuteSound = QStringLiteral("Включить звук");
const QString TxtTimelineMuteSound = QStringLiteral("Выключить звук");
const QString TxtTimelineAddOwnFile = QStringLiteral("Добавить\r\nсвой файл");
// The marker sits inside brackets that are already in the text, so the value goes in without any.
// The next caption is filled in the same way.
const QString TxtTimelineSimpleTitles = QStringLiteral("Простые титры (%s)");
const QString TxtTimelineComplexTitles = QStringLiteral("Сложные титры (%s)");
const QString TxtTimelineAutoColor = QStringLiteral("Авто");
const QString TxtTimelineAspectXY = QStringLiteral("X:Y");
const QString TxtTimelineRestoreToWindow = QStringLiteral("Свернуть в окно");
const QString TxtTimelineMaximize = QStringLiteral("Развернуть");
const QString TxtTimelineEffectSettings = QStringLiteral("Настройки эффекта");
const QString TxtTimelineEffectGallery = QStringLiteral("Галерея эффектов");
// Playback captions come in pairs, for layers and for a track, and each names the action to come.
// The "Отключить" text therefore goes with playback that is on.
const QString TxtTimelineDisableLayersPlayback = QStringLiteral("Отключить воспроизведение слоев");
const QString TxtTimelineEnableLayersPlayback = QStringLiteral("Включить воспроизведение слоев");
const QString TxtTimelineDisableTrackPlayback = QStringLiteral("Отключить воспроизведение дорожки");
const QString TxtTimelineEnableTrackPlayback = QStringLiteral("Включить воспроизведение дорожки");
const QString TxtTimelinePlayerFullScreen = QStringLiteral("Развернуть плеер на весь экран");
const QString TxtTimelineExitFullScreen = QStringLiteral("Выйти из полноэкранного режима");
const QString TxtTimelineDeleteSelectedClips = QStringLiteral("Удалить выделенные клипы из проекта");
const QString TxtTimelineDeleteSelectedTitles = QStringLiteral("Удалить выделенные титры из проекта");
const QString TxtTimelineDeleteSelectedAudioFiles = QStringLiteral("Удалить выделенные аудиофайлы из проекта");
const QString TxtTimelineDeleteSelectedTransition = QStringLiteral("Удалить выделенный переход");
const QString TxtTimelineDeleteSelectedTransitions = QStringLiteral("Удалить выделенные переходы");
// The counterpart for audio of TxtConvertTrimVideoMarkersHint. The two sentences differ in the
// medium and in the colour of the markers, and both details have to match the player shown.
const QString TxtTimelineTrimAudioMarkersHint = QStringLiteral("Для обрезки аудио передвигайте синие маркеры внизу плеера.");
// The same words stand in three constants: this one, the next and TxtTimelineMusicCatalogColumn.
// They can be shortened one by one, for instance where a column is narrower than a title.
const QString TxtTimelineMusicCatalogTitle = QStringLiteral("Каталог музыки");
const QString TxtTimelineMusicCatalogCaption = QStringLiteral("Каталог музыки");
// From here to the ratings the texts are headings of groups, mostly plural; the set from
// TxtTimelineMusicCategory on names the same properties of a single track. Tempo, duration, mood,
// vocal and rating read alike in both sets, so a slip between the sets shows only with category
// and genre.
const QString TxtTimelineMusicCategories = QStringLiteral("Категории");
const QString TxtTimelineMusicGenres = QStringLiteral("Жанры");
const QString TxtTimelineMusicTempos = QStringLiteral("Темп");
const QString TxtTimelineMusicDurations = QStringLiteral("Длительность");
const QString TxtTimelineMusicMoods = QStringLiteral("Настроение");
const QString TxtTimelineMusicVocals = QStringLiteral("Вокал");
const QString TxtTimelineMusicRatings = QStringLiteral("Оценка");
const QString TxtTimelineMusicCatalogColumn = QStringLiteral("Каталог музыки");
const QString TxtTimelineMusicCategory = QStringLiteral("Категория");
const QString TxtTimelineMusicGenre = QStringLiteral("Жанр");
const QString TxtTimelineMusicTempo = QStringLiteral("Темп");
const QString TxtTimelineMusicDuration = QStringLiteral("Длительность");
const QString TxtTimelineMusicMood = QStringLiteral("Настроение");
const QString TxtTimelineMusicVocal = QStringLiteral("Вокал");
const QString TxtTimelineMusicRating = QStringLiteral("Оценка");
const QString TxtTimelineAllTracks = QStringLiteral("Все треки");
const QString TxtTimelineFavorites = QStringLiteral("Избранное");
const QString TxtTimelineMyCollection = QStringLiteral("Моя коллекция");
// Russian needs three endings, and the number picks the constant: "трек" for 1, 21 or 101, "трека"
// for 2 to 4 or 22 to 24, "треков" for 0, 5 to 20 and 25. The numbers 11 to 14 take "треков" in
// spite of their last digit, so 112 belongs here although 102 takes the few form. Test the last
// two digits before the last one.
const QString TxtTimelineSearchFoundTracksMany = QStringLiteral("Поиск: найдено %d треков");
const QString TxtTimelineSearchFoundTrackOne = QStringLiteral("Поиск: найден %d трек");
const QString TxtTimelineSearchFoundTracksFew = QStringLiteral("Поиск: найдено %d трека");
const QString TxtTimelineTrackDuration = QStringLiteral("Длительность");
const QString TxtTimelineEmptyList = QStringLiteral("(пусто)");
const QString TxtTimelineNoTracksFound = QStringLiteral("Треки не найдены...");
const QString TxtTimelineMusicFiles = QStringLiteral("Музыкальный файлы");
const QString TxtTimelineAddToFavorites = QStringLiteral("Добавить в избранное");
const QString TxtTimelineRemoveFromFavorites = QStringLiteral("Убрать из избранного");
const QString TxtTimelineTrackPause = QStringLiteral("Пауза");
const QString TxtTimelineTrackPlay = QStringLiteral("Воспроизвести");
const QString TxtTimelinePlayerPause = QStringLiteral("Пауза");
const QString TxtTimelinePlayerResume = QStringLiteral("Возобновить");
const QString TxtTimelineListen = QStringLiteral("Прослушать");
const QString TxtTimelineStop = QStringLiteral("Остановить");
const QString TxtTimelineRecord = QStringLiteral("Запись");
// Has neither a marker nor a closing blank, so a format name put behind it needs a separator from
// the caller.
const QString TxtTimelineAudioInFormat = QStringLiteral("Аудио в формате");
const QString TxtTimelineAddToProject = QStringLiteral("Добавить в проект");
const QString TxtTimelineApplyToAllFullFrameTitles = QStringLiteral("Применить ко всем полнокадровым титрам");
const QString TxtTimelineTitles = QStringLiteral("Титры");
const QString TxtTimelineMusicFileNotFound = QStringLiteral("Не удалось найти указанный файл в каталоге музыки.");
// States the failure and a likely cause in one text. The advice to contact support is the separate
// constant below, which leaves it to the caller whether to add it.
const QString TxtTimelineMusicNoAccess =
    QStringLiteral("Не удалось получить доступ к каталогу. Возможно, отсутствует подключение к сети Интернет.");
const QString TxtTimelineMusicContactSupport = QStringLiteral("Обратитесь в службу технической поддержки.");

// Clip properties, recorder, slideshow wizard steps, timeline attach states.
const QString TxtClipDeleteTracksFromCollection = QStringLiteral("Удалить выбранные треки из моей коллекции?");
const QString TxtClipCannotLoadFFmpeg = QStringLiteral("Не удалось загрузить модули FFmpeg.");
const QString TxtClipCannotStartMicrophone = QStringLiteral("Не удалось запустить запись с микрофона, возможно он не подключен.");
const QString TxtClipRecordFileUnavailable = QStringLiteral("Запись в указанный файл недоступна. Возможно он открыт в другой программе, либо нет доступа на запись данных.");
const QString TxtClipRecordingError = QStringLiteral("В процессе записи произошла ошибка");
const QString TxtClipConfirmDeleteAllClips = QStringLiteral("Вы действительно хотите удалить все клипы из проекта?");
// The question and the line after it are one hint in two parts, as are the next two for titles.
// The photo and title versions have to stay paired, since the second part names what to drag.
const QString TxtClipChangePhotoDuration = QStringLiteral("Хотите изменить время показа фото?");
// Ends in a comma, so the sentence is still open and further words have to follow. Shown alone it
// would break off in the middle.
const QString TxtClipDragImageEdge = QStringLiteral("Передвигайте край изображения,");
const QString TxtClipChangeTitlesDuration = QStringLiteral("Хотите изменить время показа титров?");
const QString TxtClipDragTitlesEdge = QStringLiteral("Передвигайте край титров,");
// For a project that was new and had no file yet; the next text is for one that is simply "the
// previous project". Both are questions about loading the backup copy, so the answer decides
// whether that copy is used.
const QString TxtClipRestoreNewProjectBackup = QStringLiteral("Предыдущий новый проект не был сохранен, загрузить его резервную копию?");
const QString TxtClipRestoreProjectBackup = QStringLiteral("Предыдущий проект не был сохранен, загрузить его резервную копию?");
const QString TxtClipConversionTime = QStringLiteral("Время конвертации:");
const QString TxtClipRemaining = QStringLiteral("Осталось:");
const QString TxtClipAll = QStringLiteral("Все");
const QString TxtClipDescribeYourActions = QStringLiteral("Пожалуйста опишите ваши действия:");
const QString TxtClipSupportAddressNotSet = QStringLiteral("Адрес службы поддержки не задан в настройках программы.");
// Matches MusicLibraryURL answering "". The next text is for a library that could not be opened,
// so the two separate a missing setting from a failed attempt.
const QString TxtClipMusicLibraryAddressNotSet = QStringLiteral("Адрес каталога музыки не задан в настройках программы.");
const QString TxtClipMusicLibraryOpenFailed = QStringLiteral("Не удалось открыть каталог музыки.");
const QString TxtClipTrimVideo = QStringLiteral("Обрезать видео");
const QString TxtClipPhotoDuration = QStringLiteral("Длительность фото");
const QString TxtClipTitlesDuration = QStringLiteral("Длительность титров");
const QString TxtClipTrimAudio = QStringLiteral("Обрезать аудио");
const QString TxtClipVideoDuration = QStringLiteral("Длительность видео:");
const QString TxtClipAudioDuration = QStringLiteral("Длительность аудио:");
const QString TxtClipSlideshowAddPhotosAndVideos = QStringLiteral("Добавьте фото и видео");
const QString TxtClipSlideshowChooseTitles = QStringLiteral("Выберите титры");
const QString TxtClipSlideshowAddMusic = QStringLiteral("Добавьте фоновую музыку");
const QString TxtClipSlideshowChooseTransitions = QStringLiteral("Выберите тип переходов");
const QString TxtClipSlideshowChooseEffect = QStringLiteral("Выберите эффект для стилизации видео");
const QString TxtClipTotalProjectDuration = QStringLiteral("Общая длительность проекта:");
const QString TxtClipTotalMusicDuration = QStringLiteral("Общая длительность музыки:");
const QString TxtClipMuteSound = QStringLiteral("Выключить звук");
const QString TxtClipUnmuteSound = QStringLiteral("Включить звук");
const QString TxtClipEditTitles = QStringLiteral("Редактирование титров");
const QString TxtClipChooseTitlesTemplate = QStringLiteral("Выберите шаблон титров");
const QString TxtClipCannotAddMusicFiles = QStringLiteral("Не удалось добавить файлы музыки.");
const QString TxtClipNoImagesInFolder = QStringLiteral("Не удалось найти файлы изображений в выбранной папке.");
const QString TxtClipConfirmClearMusicList = QStringLiteral("Очистить список музыки?");
const QString TxtClipConfirmClearFileList = QStringLiteral("Очистить весь список файлов?");
const QString TxtClipCannotLoadFileDamaged = QStringLiteral("Не удалось загрузить файл, возможно он поврежден.");
// The attach captions name the present state ("включено", "выключено"), unlike the sound and
// playback captions, which name the next action. Choosing between the pair therefore follows the
// state directly.
const QString TxtClipLayersAttachOn = QStringLiteral("Прикрепление слоев к видео: включено");
const QString TxtClipLayersAttachOff = QStringLiteral("Прикрепление слоев к видео: выключено");
const QString TxtClipTracksAttachOn = QStringLiteral("Прикрепление треков к видео: включено");
const QString TxtClipTracksAttachOff = QStringLiteral("Прикрепление треков к видео: выключено");
const QString TxtClipConfirmDeleteTitles = QStringLiteral("Вы действительно хотите удалить титры из проекта?");
const QString TxtClipTrimSelectedClip = QStringLiteral("Обрезать выбранный клип");
const QString TxtClipTrimSelectedTrack = QStringLiteral("Обрезать выбранный трек");
// Both numbers are passed as text, the current frame first and the total second: "Кадр 12 из 300".
// The markers are %s and not %d, so the numbers have to be turned into strings beforehand.
const QString TxtClipFrameOfFrames = QStringLiteral("Кадр %s из %s");
const QString TxtClipFullScreen = QStringLiteral("Развернуть на весь экран");
const QString TxtClipRestoreToWindow = QStringLiteral("Свернуть в окно");
const QString TxtClipProjectProportions = QStringLiteral("Пропорции проекта");
// Ends with a colon because a list of the missing files belongs behind it. With an empty list the
// sentence would promise names and give none.
const QString TxtClipCannotSaveFilesMissing = QStringLiteral("Сохранение видео невозможно. Не найдены файлы:");
const QString TxtClipWindowsVersionNotSupported = QStringLiteral("Программа не поддерживает версию Windows, на которой работает ваш компьютер.");

// Pan and zoom, video layers, speech synthesis.
const QString TxtLayersZoomInArea = QStringLiteral("Увеличить область настройки");
const QString TxtLayersZoomOutArea = QStringLiteral("Уменьшить область настройки");
// Video and photo have a sentence each because the noun is built into it; there is no marker to
// switch one text between the two.
const QString TxtLayersAnimateVideo = QStringLiteral("Оживите ваше видео с эффектом движения!");
const QString TxtLayersAnimatePhoto = QStringLiteral("Оживите ваше фото с эффектом движения!");
const QString TxtLayersTrimVideo = QStringLiteral("Обрезать видео");
const QString TxtLayersDisableVideoLayersPlayback = QStringLiteral("Отключить воспроизведение видеослоев");
const QString TxtLayersEnableVideoLayersPlayback = QStringLiteral("Включить воспроизведение видеослоев");
// Like the attach captions for layers and tracks, this names the state and not the action, while
// the playback captions just above name the action. The two kinds stand side by side here and are
// easily confused.
const QString TxtLayersVideoLayersAttachOn = QStringLiteral("Прикрепление видеослоев к видео: включено");
const QString TxtLayersVideoLayersAttachOff = QStringLiteral("Прикрепление видеослоев к видео: выключено");
// One sentence of warning and one question in a single literal. It announces a loss, the layers
// and sounds attached to the moved clips, so it has to be answered before the clips are moved.
const QString TxtVideoLayersMoveClearsLinked = QStringLiteral(
    "Слои и звуки, прикреплённые к перемещаемым клипам, будут удалены. Переместить клипы на дорожку видеослоёв?");
const QString TxtLayersOverlayTrackHint = QStringLiteral("Текст, фото и картинки поверх видео");
const QString TxtLayersVideoOverlayTrackHint = QStringLiteral("Наложение видео на видео");
const QString TxtLayersMainVideoTrackHint = QStringLiteral("Основная дорожка видео");
const QString TxtLayersMainAudioTrackHint = QStringLiteral("Основная звуковая дорожка");
const QString TxtLayersVoiceTrackHint = QStringLiteral("Запись микрофона или другие звуки");
const QString TxtLayersChooseSoundToListen = QStringLiteral("Выберите звук для прослушивания");
const QString TxtLayersChooseVoice = QStringLiteral("Выберите голос");
const QString TxtLayersMood = QStringLiteral("Настроение");
const QString TxtLayersSpeed = QStringLiteral("Скорость");
const QString TxtLayersSlowed = QStringLiteral("Замеделенно");
const QString TxtLayersNewVoiceOver = QStringLiteral("Новая озвучка");
// Contains the program's name as plain text; a change of ProductName does not reach it.
const QString TxtLayersVoiceOverAnyText = QStringLiteral("Озвучка любого текста в программе Tessaro");

// Speech moods: three pairs of a service key and its caption.
const std::array<QString, 6> TxtSpeechMoods{
    QStringLiteral("neutral"), QStringLiteral("Нейтральное"),
    QStringLiteral("good"), QStringLiteral("Радостное"),
    QStringLiteral("evil"), QStringLiteral("Грустное"),
};

// Speech results, media panel, postcard wizard, censorship, recording.
const QString TxtToolsSpeechConnectError = QStringLiteral("Ошибка подключения к серверу озвучки.\r\nВозможно, отсутствует подключение к сети Интернет.");
const QString TxtToolsUnknownServiceError = QStringLiteral("Неизвестная ошибка. Сервис недоступен.");
const QString TxtToolsSpeechServiceError = QStringLiteral("Ошибка сервиса озвучки.");
// The limit of 5000 characters is written into the sentence. The number the code tests against has
// to be kept equal to it by hand, or the user is told a limit that does not apply.
const QString TxtToolsSpeechTextTooLong = QStringLiteral("Введен слишком длинный текст.\r\n\r\nТекущая версия способна обработать не более 5000 символов за один сеанс озвучки. Разделите большой текст на части и озвучьте каждую из них.");
const QString TxtToolsSpeechNoVoice = QStringLiteral("Не выбран голос для озвучки.\r\nВыберите голос.");
const QString TxtToolsSpeechChooseMood = QStringLiteral("Выберите настроение для озвучки.");
const QString TxtToolsSpeechSetSpeed = QStringLiteral("Задайте скорость для озвучки.");
const QString TxtToolsSpeechEnterText = QStringLiteral("Введите текст для озвучки.");
const QString TxtToolsSpeechUnknownError = QStringLiteral("Неизвестная ошибка озвучки.");
const QString TxtToolsSpeechNotYetVoiced = QStringLiteral("Текст еще не был озвучен");
const QString TxtToolsSpeechFileMayBeLost = QStringLiteral("При закрытии окна файл озвучки может быть потерян.\r\nВы хотите сохранить его?");
const QString TxtToolsSpeechWaitToFinish = QStringLiteral("Дождитесь завершения процесса озвучки.");
const QString TxtToolsSpeechFileSaved = QStringLiteral("Файл озвучки успешно сохранен.");
// Goes with SpeechURL answering "": it tells the user that a built-in voice reads the text, so it
// announces a fallback and not a failure.
const QString TxtToolsSpeechNoServer =
    QStringLiteral("Сервер озвучки не задан в настройках программы: текст озвучивает встроенный голос.");
// Same question as TxtMessageWantToOpenIt, and again its "его" has to agree with the noun of the
// report shown before it.
const QString TxtToolsWantToOpenIt = QStringLiteral("Хотите его открыть?");
const QString TxtToolsCannotSaveFile = QStringLiteral("Не удалось сохранить файл:");
const QString TxtToolsConfirmDeleteAllTransitions = QStringLiteral("Удалить все переходы в проекте?");
const QString TxtToolsSkew = QStringLiteral("Скос:");
const QString TxtToolsLeftSkew = QStringLiteral("Левый скос:");
const QString TxtToolsMediaFiles = QStringLiteral("Медиафайлы");
// The break stands in the middle of the sentence, splitting it into two short lines as in the next
// text. Without it the words would run on as one long line.
const QString TxtToolsCannotLoadPhoto = QStringLiteral("Не удалось\r\nзагрузить фото");
const QString TxtToolsCannotLoadVideo = QStringLiteral("Не удалось\r\nзагрузить видео");
const QString TxtToolsBack = QStringLiteral("Назад");
const QString TxtToolsChooseMask = QStringLiteral("Выбор маски");
const QString TxtToolsFileNotFoundRenamed = QStringLiteral("Файл не найден. Возможно он был удален или переименован.");
const QString TxtToolsChosenFilesNotFound = QStringLiteral("Выбранные файлы не найдены. Возможно они были удалены или переименованы.");
const QString TxtToolsSomeFilesNotFound = QStringLiteral("Некоторые из выбранных файлов не найдены. Возможно они были удалены или переименованы.");
const QString TxtToolsMicrophoneRecords = QStringLiteral("Записи с микрофона");
const QString TxtToolsTurnMicrophoneOn = QStringLiteral("Включить микрофон");
const QString TxtToolsTurnMicrophoneOff = QStringLiteral("Выключить микрофон");
const QString TxtToolsMicrophoneRecordingStopped = QStringLiteral("Запись с микрофона была остановлена.");
const QString TxtToolsPlayVideoWhileRecording = QStringLiteral("Проигрывать видео во время записи");
const QString TxtToolsPlayVideo = QStringLiteral("Проигрывать видео");
// For exactly one missing file; TxtToolsProjectAudioFilesMissing has the plural for several. Both
// end at the colon, with the file names to follow.
const QString TxtToolsProjectAudioFileMissing = QStringLiteral("При открытии проекта не найден аудиофайл:");
const QString TxtToolsProjectPicturesNotUnpacked = QStringLiteral("Не удалось распаковать картинки титров или слайдов проекта во временную папку (нет места на диске или нет прав на запись). Эти клипы остаются в проекте и сохраняются вместе с ним, но показать их нельзя:");
const QString TxtMessageMediaFileMissingCaption = QStringLiteral("Не найден медиафайл проекта");
// The guillemets are in the text, so the name is passed bare. The place that was searched is told
// by the next two texts, which are separate because one of them is for a single folder and the
// other for several.
const QString TxtMessageMediaFileMissingNamed = QStringLiteral("Не найден файл «%s».");
const QString TxtMessageMediaFileLookedIn = QStringLiteral("Он искался в папке:");
const QString TxtMessageMediaFilesLookedIn = QStringLiteral("Он искался в папках:");
// One marker, for the file the user picked, not for the one that is missing: the missing one is
// mentioned only as "недостающего".
const QString TxtMessageRelinkWrongKind = QStringLiteral("Файл «%s» не подходит вместо недостающего: это файл другого вида.");
const QString TxtMessageFindFile = QStringLiteral("Найти файл");
const QString TxtToolsProjectAudioFilesMissing = QStringLiteral("При открытии проекта не найдены аудиофайлы:");
const QString TxtToolsPostcardCreation = QStringLiteral("Создание видеооткрытки");
const QString TxtToolsPostcardProjectDuration = QStringLiteral("Длительность проекта:");
const QString TxtToolsPostcardTotalAudioDuration = QStringLiteral("Общая длительность аудио:");
const QString TxtToolsProjectFileDamaged = QStringLiteral("Ошибка загрузки проекта. Файл проекта поврежден.");
const QString TxtToolsPostcardTemplates = QStringLiteral("Шаблоны видеооткрыток");
const QString TxtToolsPostcardPhotosAndVideos = QStringLiteral("Фото и видео для видеооткрытки");
const QString TxtToolsPostcardAddMusic = QStringLiteral("Добавьте фоновую музыку");
const QString TxtToolsPostcardEditText = QStringLiteral("Отредактируйте текст");
const QString TxtToolsPostcardExport = QStringLiteral("Экспорт");
const QString TxtToolsTemplateLoadErrorNewVersion = QStringLiteral("Ошибка загрузки шаблона.\r\nИспользуйте новую версию программы.");
const QString TxtToolsTemplateFileNotFound = QStringLiteral("File %s not found.");
const QString TxtToolsPostcardChooseTemplateHint = QStringLiteral("Выберите шаблон для вашей видеооткрытки в нужной тематике и нажмите кнопку «Далее»");
const QString TxtToolsPostcardChooseTemplate = QStringLiteral("Выберите подходящий шаблон видеооткрытки.");
// Three texts instead of one, so that a template without videos or without photos does not ask for
// "0". Where both are needed, videos come first: 2 and 5 read as two videos and five photos.
const QString TxtToolsTemplateNeedsVideosAndPhotos = QStringLiteral("Для данного шаблона потребуются %s видео и %s фото.");
const QString TxtToolsTemplateNeedsVideos = QStringLiteral("Для данного шаблона потребуются %s видео.");
const QString TxtToolsTemplateNeedsPhotos = QStringLiteral("Для данного шаблона потребуются %s фото.");
const QString TxtToolsAddVideosAndPhotos = QStringLiteral("Добавьте %s видео и %s фото.");
// In this group and the "еще" group below, photos come before videos, while in the group above
// videos come first. Pick these constants by name, not by their place in the row.
const QString TxtToolsAddPhotos = QStringLiteral("Добавьте %s фото.");
const QString TxtToolsAddVideos = QStringLiteral("Добавьте %s видео.");
// The "еще" group asks for what is still lacking, so it takes the difference and not the total:
// with 5 photos needed and 2 present, the photo text gets 3.
const QString TxtToolsAddMoreVideosAndPhotos = QStringLiteral("Добавьте еще %s видео и %s фото.");
const QString TxtToolsAddMorePhotos = QStringLiteral("Добавьте еще %s фото.");
const QString TxtToolsAddMoreVideos = QStringLiteral("Добавьте еще %s видео.");
// The count reached stands before the slash and the count needed behind it: "3/7". Both are passed
// as text.
const QString TxtToolsFilesLoadedPressNext = QStringLiteral("Загружено %s/%s файлов.  Нажмите «Далее» для перехода к следующему шагу.");
const QString TxtToolsPreparingData = QStringLiteral("Подготовка данных");
const QString TxtToolsVideoLayersFeature = QStringLiteral("Возможность добавления и редактирования видеослоёв");
const QString TxtToolsRequiredVideoDuration = QStringLiteral("Необходимая длительность видео: %s");
const QString TxtToolsConfirmClosePostcard = QStringLiteral("Создание видеооткрытки не завершено, вы действительно хотите закрыть окно?");
const QString TxtToolsFilesAlreadyAdded = QStringLiteral("Файлы уже добавлены.\r\nВы можете заменить файлы или продолжить\r\nсоздание видеооткрытки, нажав “Далее”");
// Three texts, for too many videos, too many photos and too many files in general. Each says that
// the surplus will be removed, so it has to be shown before that happens.
const QString TxtToolsTooManyVideoFiles = QStringLiteral("Добавлено больше видеофайлов, чем требуется в шаблоне.\r\nЛишние файлы будут удалены.");
const QString TxtToolsTooManyPhotos = QStringLiteral("Добавлено больше фотографий, чем требуется в шаблоне.\r\nЛишние файлы будут удалены.");
const QString TxtToolsTooManyFiles = QStringLiteral("Добавлено больше файлов, чем требуется в шаблоне.\r\nЛишние файлы будут удалены.");
// Begins with a line break so that it can be put straight behind one of the three messages above,
// where it forms a line of its own. Shown alone it would start with an empty line.
const QString TxtToolsContinueQuestion = QStringLiteral("\r\nПродолжить?");
const QString TxtToolsCannotDownloadTemplate = QStringLiteral("Не удалось скачать файл шаблона из сети Интернет. Проверьте подключение и попробуйте еще раз.\r\n\r\n(%s)");
const QString TxtToolsCensorArea = QStringLiteral("Область");
const QString TxtToolsKeyFrame = QStringLiteral("Ключевой кадр");
// Takes the number or name of the area as text at the end of the caption. The next one does the
// same for its animation, so both can be filled with the same value.
const QString TxtToolsCensorAreaSettings = QStringLiteral("Настройки области %s");
const QString TxtToolsCensorAreaAnimationSettings = QStringLiteral("Настройки анимации Области %s");
const QString TxtToolsCensorAddAreasHint = QStringLiteral("Добавьте одну или несколько областей цензуры на объекты, которые хотите скрыть.");
const QString TxtToolsHideArea = QStringLiteral("Скрыть область");
const QString TxtToolsShowArea = QStringLiteral("Показать область");
// Concerns one frame, while TxtToolsHideArea and TxtToolsShowArea above concern the area as a
// whole. Mixing them up would offer the user a wider or narrower change than the one carried out.
const QString TxtToolsHideAreaOnFrame = QStringLiteral("Скрыть область на данном кадре");
const QString TxtToolsShowAreaOnFrame = QStringLiteral("Показать область на данном кадре");
const QString TxtToolsVideoPreview = QStringLiteral("Просмотр видео");
const QString TxtToolsStopPreview = QStringLiteral("Остановить");
const QString TxtToolsKeyFramesTooClose = QStringLiteral("Расстояние между ключевыми кадрами слишком мало.\r\nПожалуйста, выберите другой диапазон для добавления ключевого кадра анимации.");
const QString TxtToolsCensorParametersChanged = QStringLiteral("Параметры цензуры были изменены. Применить изменения?");
// The limit of 20 areas is fixed in the wording. Raising the limit in the code without editing
// this sentence leaves the user with the old number.
const QString TxtToolsCensorMaxAreas = QStringLiteral("Максимальное количество областей цензуры - 20. Удалите лишние области, чтобы добавить новую.");
const QString TxtToolsChangeVolume = QStringLiteral("Изменить уровень громкости");
// The blank in front is part of the unit, so a number can be placed directly before it: 250 gives
// "250 мс". It follows the unit texts of the wizards, which also bring their own blank.
const QString TxtToolsMilliseconds = QStringLiteral(" мс");
// Ends in a blank, like the next message, so a further explanation can be added behind it without
// a separator.
const QString TxtToolsCannotAddFileNoResources = QStringLiteral("Не удалось добавить файл %s.\r\nНедостаточно ресурсов. ");
const QString TxtToolsVideoSaveErrorStopped = QStringLiteral("Возникла ошибка сохранения видео.\r\nПроцесс остановлен. ");
// The longer form of the message above, with advice to turn off hardware acceleration. It makes
// sense where that acceleration can have been in use; otherwise the shorter text says enough.
const QString TxtToolsVideoSaveErrorHardwareHint = QStringLiteral("Возникла ошибка сохранения видео.\r\nПроцесс сохранения видео остановлен.\r\nПожалуйста, попробуйте сохранить видео еще раз.\r\nЕсли ошибка повторяется, отключите аппаратное ускорение в настройках программы.");
const QString TxtToolsResetEnhancements = QStringLiteral("Сбросить улучшения?");
const QString TxtToolsNotUsed = QStringLiteral("Не используется");
