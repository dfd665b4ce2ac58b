// Localization: every user-visible text of the program that is not a caption fixed in a window
// layout, each an entry of its own (a text shown by several features stands once for each), plus
// the product's names and version and the web addresses the program opens or downloads from.
//
// The texts are constants built from literals; nothing composes them at start-up. A line break
// inside a text is CR LF. Texts with "%s", "%S" or "%d" are templates for Format.
#pragma once

#include <QString>
#include <array>

// ---- Entries with a role of their own ----

extern const QString ProductName;         // "Tessaro": window titles and messages
extern const QString MakerName;           // "VLM Software": folder and settings names
extern const QString AboutNotice;         // the notice line of the About window
extern const QString ProductLatinName;    // "TessaroMEDIA": folder names
extern const QString ProjectVersion;      // the program version: log, project files, addresses
extern const QString DisplayVersion;      // the version the About window shows
extern const QString ProjectABVersion;    // the A/B variant of the usage tracking; empty
extern const QString DefaultProjectName;  // name of a new, unsaved project
extern const QString ExportFolderName;    // folder that receives a project exported with its media
extern const QString ProjectsFolderName;  // default projects folder in the user's documents

// ---- Web addresses ----
//
// The hosts are settings of the group "Hosts" of the program's settings (TRegistry): the base
// addresses, with their scheme, "Site" (the program's web site), "MainSite" (the maker's main
// site), "FileServer" and "DistributionServer", and the whole addresses "ProblemsForm",
// "ReviewPage1" and "ReviewPage2", the music service's base "MusicLibrary" with its access value
// "MusicLibraryKey", and the speech service's base "Speech" with the user's key "SpeechKey". An address is its base followed by its path and query; without
// a base it is empty, and its users then say so and send nothing.

extern const QString HostsGroup;  // "Hosts"

QString SiteURL();                  // the site's home page
QString SupportURL();               // support.php
QString TrackingGateURL();          // the usage-tracking gate: base "Tracking" + gate.php
QString UpdatePageURL();            // update.php
QString TutorialURL();              // tutorial.php
QString UpdatesTextURL();           // updates.txt
QString DownloadURL();              // download.php
QString Updates2TextURL();          // updates2.txt
QString UpdatesFull1PictureURL();   // updates-full-1.png
QString UpdatesFull2PictureURL();   // updates-full-2.png
QString UpdatesFull1AbPictureURL(); // updates-full-1-ab.png
QString UpdatesFull2AbPictureURL(); // updates-full-2-ab.png
QString NewFeaturesPageURL();       // new-features.php
QString CutVideoHelpURL();          // help video of the video cutting tool
QString ChromaKeyHelpURL();         // help video of the chroma-key tool
QString AnimatedTextHelpURL();      // help video for animated text
QString PanZoomHelpURL();           // help video of the pan-and-zoom editors
QString PostcardHelpURL();          // help video of the postcard wizard
QString CensorshipHelpURL();        // help video of the censorship dialog
QString TextToSpeechHelpURL();      // help link of the text-to-speech dialog
QString ScreenRecorderPageURL();    // the start window's screen-recording card
std::array<QString, 3> VKCommunityURLs();       // community menu: vertical, horizontal, menu
std::array<QString, 3> YouTubeCommunityURLs();  // community menu: vertical, horizontal, menu
QString OKCommunityURL();           // community menu
QString EffectsPackURL();           // effects page button
QString NewTemplatesURL();          // new add-on templates window
QString DataTemplateURL();          // count of add-on templates
QString FootageFolderURL();         // stock-footage downloads (file server)
QString MusicLibraryURL();          // music library downloads: base "MusicLibrary" + get.php
QString MusicLibraryKey();          // the music service's access value "MusicLibraryKey" (never logged or shown)
QString SpeechURL();                // speech synthesis: base "Speech" + voice_api.php; "" speaks offline
QString SpeechKey();                // the user's key with the speech service "SpeechKey" (never logged or shown)
QString PostcardTemplatesFolderURL(); // postcard template packs (distribution server)
QString NewsDataURL();              // news check (main site)
QString NewsPictureAURL();
QString NewsPictureBURL();
QString ProblemsFormURL();          // "problems" button of the review prompt
std::array<QString, 2> ReviewPageURLs();  // buttons of the positive-review prompt
QString CrossSalesOrderPageURL();   // order page of the first on-exit advert
QString CrossSalesKXOrderPageURL(); // order page of the second on-exit advert

// ---- Texts ----

// General captions, conversion, device and search prompts.
extern const QString TxtGeneralAuthor;
extern const QString TxtGeneralVersion;
extern const QString TxtGeneralFrame;
extern const QString TxtGeneralEnterFormatName;
extern const QString TxtGeneralEnterPhoneModel;
extern const QString TxtGeneralEnterSiteName;
extern const QString TxtGeneralCustom;
extern const QString TxtGeneralGrayscale;
extern const QString TxtGeneralClose;
extern const QString TxtGeneralCancel;
extern const QString TxtGeneralDone;
extern const QString TxtGeneralNext;
extern const QString TxtGeneralSaveVideo;
extern const QString TxtGeneralFromOriginal;
extern const QString TxtGeneralAuto;
extern const QString TxtGeneralEmpty;
extern const QString TxtGeneralNotFound;
extern const QString TxtGeneralSearchFormatHint;
extern const QString TxtGeneralSearchPhoneHint;
extern const QString TxtGeneralSearchSiteHint;

// Unit words.
extern const QString TxtUnitKbit;
extern const QString TxtUnitKB;
extern const QString TxtUnitMB;
extern const QString TxtUnitGB;

// Formats, conversion, DVD and media-information captions.
extern const QString TxtMediaMono;
extern const QString TxtMediaStereo;
extern const QString TxtMediaSound51;
extern const QString TxtMediaCaptionText;
extern const QString TxtMediaPlay;
extern const QString TxtMediaPause;
extern const QString TxtMediaMuteSound;
extern const QString TxtMediaUnmuteSound;
extern const QString TxtMediaFormat;
extern const QString TxtMediaVideoFiles;
extern const QString TxtMediaMovie;
extern const QString TxtMediaBonusVideo;
extern const QString TxtMediaEpisode;
extern const QString TxtMediaNoMusic;
extern const QString TxtMediaSavingTemplate;
extern const QString TxtMediaEnterTemplateName;
extern const QString TxtMediaStop;
extern const QString TxtMediaFileName;
extern const QString TxtMediaDuration;
extern const QString TxtMediaFileSize;
extern const QString TxtMediaTotalBitrate;
extern const QString TxtMediaAuthor;
extern const QString TxtMediaAlbum;
extern const QString TxtMediaTitle;
extern const QString TxtMediaYear;
extern const QString TxtMediaCopyright;
extern const QString TxtMediaComment;
extern const QString TxtMediaVideoStream;
extern const QString TxtMediaAudioStream;
extern const QString TxtMediaFileType;
extern const QString TxtMediaCodec;
extern const QString TxtMediaBitrate;
extern const QString TxtMediaFrameSize;
extern const QString TxtMediaAspectRatio;
extern const QString TxtMediaFrameRate;
extern const QString TxtMediaFramesPerSecond;
extern const QString TxtMediaLanguage;
extern const QString TxtMediaChannelCount;
extern const QString TxtMediaSampleRate;

// Effect names of the preview.
extern const QString TxtPreviewEffectOldMovie;
extern const QString TxtPreviewEffectNegative;
extern const QString TxtPreviewEffectEngraving;
extern const QString TxtPreviewEffectFlipHorizontal;
extern const QString TxtPreviewEffectFlipVertical;
extern const QString TxtPreviewEffectEmboss;
extern const QString TxtPreviewEffectPixelate;
extern const QString TxtPreviewEffectLighten;
extern const QString TxtPreviewEffectDarken;
extern const QString TxtPreviewEffectSpray;
extern const QString TxtPreviewEffectColorNoise;
extern const QString TxtPreviewEffectAvatar;
extern const QString TxtPreviewEffectHue;
extern const QString TxtPreviewEffectAutoWhiteBalance;
extern const QString TxtPreviewEffectAutoLevels;
extern const QString TxtPreviewEffectOriginalSize;
extern const QString TxtPreviewEffectAuto;

// File dialogs, project, postcard and cutting wizards.
extern const QString TxtWizardRecentlyChosen;
extern const QString TxtWizardSearchResults;
extern const QString TxtWizardChooseFolder;
extern const QString TxtWizardFiles;
extern const QString TxtWizardMusicFiles;
extern const QString TxtWizardPhotos;
extern const QString TxtWizardVideosAndPhotos;
extern const QString TxtWizardAllFiles;
extern const QString TxtWizardClipsAdded;
extern const QString TxtWizardAddClipsToProject;
extern const QString TxtWizardProjectDuration;
extern const QString TxtWizardVideoDuration;
extern const QString TxtWizardMusicDuration;
extern const QString TxtWizardProcessing;
extern const QString TxtWizardPostcardChooseSourceVideo;
extern const QString TxtWizardChoosePostcard;
extern const QString TxtWizardSetVideoPosition;
extern const QString TxtWizardTrimVideoOptional;
extern const QString TxtWizardWritePostcardText;
extern const QString TxtWizardChoosePostcardMusic;
extern const QString TxtWizardPostcardChooseVideoFormat;
extern const QString TxtWizardPleaseChoosePostcardVideo;
extern const QString TxtWizardPleaseChoosePostcard;
extern const QString TxtWizardCutChooseSourceVideo;
extern const QString TxtWizardSplitIntoFragments;
extern const QString TxtWizardCutChooseVideoFormat;
extern const QString TxtWizardYourText;
extern const QString TxtWizardVideoPostcard;
extern const QString TxtWizardUnmuteSound;
extern const QString TxtWizardMuteSound;
extern const QString TxtWizardClipPrefix;
extern const QString TxtWizardRemoveCut;
extern const QString TxtWizardCutSuffix;
extern const QString TxtWizardSaveAsCutNumbered;
extern const QString TxtWizardOpenVideoFolder;
extern const QString TxtWizardDvdLanguage;
extern const QString TxtWizardVideoLanguage;
extern const QString TxtWizardHours;
extern const QString TxtWizardMinutes;
extern const QString TxtWizardSeconds;

// Error and confirmation messages.
extern const QString TxtMessageFrameSaved;
extern const QString TxtMessageWantToOpenIt;
extern const QString TxtMessageCannotSaveImage;
extern const QString TxtMessageCannotLoadTemplate;
extern const QString TxtMessageFileNotFound;
extern const QString TxtMessageTemplateDescriptionOpenError;
extern const QString TxtMessageTemplateUnpackError;
extern const QString TxtMessageTemplatePreviewSaveError;
extern const QString TxtMessageFilePackError;
extern const QString TxtMessageTemplateDescriptionSaveError;
extern const QString TxtMessageTemplateExistsReplace;
extern const QString TxtMessageCannotOpenChosenFile;
extern const QString TxtMessageNoDvdInFolder;
extern const QString TxtMessageNoDvdTitles;
extern const QString TxtMessageFileNotFoundMaybeDeleted;
extern const QString TxtMessageDeviceNameExists;
extern const QString TxtMessageCannotOpenForPlayback;
extern const QString TxtMessageCannotCheckUpdates;
extern const QString TxtMessageLatestVersion;
extern const QString TxtMessageUpdatesHostNotSet;
extern const QString TxtMessageResolutionNotSupported;
extern const QString TxtMessageConfirmClearList;
extern const QString TxtMessageCannotAddVideo;
extern const QString TxtMessageCannotAddFileNoVideoStream;
extern const QString TxtMessageCannotAddImage;
extern const QString TxtMessageCannotAddVideoFile;
extern const QString TxtMessageCannotAddText;
extern const QString TxtMessageFileOpenError;
extern const QString TxtMessageFileOpenErrorNamed;
extern const QString TxtMessageCannotProcessAudioFile;
extern const QString TxtMessageConversionWillStop;
extern const QString TxtMessageCannotSaveInSourceFormat;
extern const QString TxtMessageConversionWillStopAfterSourceFormat;
extern const QString TxtMessageVideoCreateError;
extern const QString TxtMessageConversionWillStopAfterCreateError;
extern const QString TxtMessageDvdDiscNotFound;
extern const QString TxtMessageProjectChangedSave;
extern const QString TxtMessageConversionFinished;

// Updates, codec and resolution descriptions, audio buttons, titles and intros, news.
extern const QString TxtInfoDownloadUpdate;
extern const QString TxtInfoLearnMore;
extern const QString TxtInfoCodecMpeg4;
extern const QString TxtInfoCodecDivX;
extern const QString TxtInfoCodecXviD;
extern const QString TxtInfoCodecH264;
extern const QString TxtInfoChooseFrameSizeAndQuality;
extern const QString TxtInfoFrameSizeWritten;  // template: the frame size the video is written at
// template: the size typed, the largest size of the entry, the size kept instead
extern const QString TxtMessageFrameSizeOutOfRange;
extern const QString TxtInfoMobileVideoSettings;
extern const QString TxtInfoWebVideoSettings;
extern const QString TxtInfoCodecH265;
extern const QString TxtInfoAddSlidesToProject;
extern const QString TxtInfoYouTubeModuleNotFound;
// The upload's login check and its end.
extern const QString TxtUploadLoginEmpty;
extern const QString TxtUploadLoginWrong;
extern const QString TxtUploadNoAnswer;
extern const QString TxtUploadInterrupted;
extern const QString TxtUploadFinished;
extern const QString TxtInfoOpenInBuiltInPlayer;
extern const QString TxtInfoOpenVideoOnSite;
extern const QString TxtInfoCreateIntro;
extern const QString TxtInfoCreateTitles;
extern const QString TxtInfoEditTitles;
extern const QString TxtInfoProjectNotSavedSaveNow;
extern const QString TxtInfoProjectChangedSave;
extern const QString TxtInfoMakerNews;
// The on-exit adverts: headline, lead, five features and the offer ("%s": the deadline) of each.
extern const QString TxtCrossSalesHeadline;
extern const QString TxtCrossSalesLead1;
extern const QString TxtCrossSalesLead2;
extern const std::array<QString, 5> TxtCrossSalesFeatures;
extern const QString TxtCrossSalesOffer;
extern const QString TxtCrossSalesKXHeadline;
extern const QString TxtCrossSalesKXLead1;
extern const QString TxtCrossSalesKXLead2;
extern const std::array<QString, 5> TxtCrossSalesKXFeatures;
extern const QString TxtCrossSalesKXOffer;
extern const QString TxtInfoFollowNewProducts;
extern const QString TxtInfoClose;
extern const QString TxtInfoDeleteLayer;

// Conversion, export, chroma-key, web-camera and crop messages.
extern const QString TxtConvertInvalidValue;
extern const QString TxtConvertPause;
extern const QString TxtConvertPauseConversion;
extern const QString TxtConvertResume;
extern const QString TxtConvertResumeConversion;
extern const QString TxtConvertStabilizationNotForDvd;
extern const QString TxtConvertStabilizationOnlyForVideo;
extern const QString TxtConvertConfirmStopConversion;
extern const QString TxtConvertCreateError;
extern const QString TxtConvertOutputFileMaybeOpen;
extern const QString TxtConvertErrorDescription;
extern const QString TxtConvertCannotCreateVideoStream;
// Why a render failed when no encoder said so (the text goes after "Описание ошибки:").
extern const QString TxtConvertFramesMissing;       // template: frames made, frames asked for
extern const QString TxtConvertAudioNotAdded;
extern const QString TxtConvertOutputEmpty;
extern const QString TxtConvertStepNotFinished;     // template: the step's name
extern const QString TxtConvertStepNotAvailable;    // template: the step's name
extern const QString TxtConvertCannotCreateWorkFolder;
extern const QString TxtConvertFileNotFoundNamed;
extern const QString TxtConvertExportFolderNotEmpty;
extern const QString TxtConvertCannotCreateExportFolder;
extern const QString TxtConvertExportFinishedOpenFolder;
extern const QString TxtConvertExportFilesNotCopied;
extern const QString TxtConvertFileExistsReplace;
// The description of the creation error of an output that is its own source.
extern const QString TxtConvertSameAsSource;
extern const QString TxtConvertChooseExportFolder;
extern const QString TxtConvertExportingProject;
extern const QString TxtConvertConfirmOverwrite;
extern const QString TxtConvertChromaChooseVideo;
extern const QString TxtConvertChromaChooseBackgroundFile;
extern const QString TxtConvertChromaChooseBackgroundColor;
extern const QString TxtConvertChromaSetParameters;
extern const QString TxtConvertChromaTrimOptional;
extern const QString TxtConvertChromaChooseMusicOptional;
extern const QString TxtConvertChromaChooseVideoFormat;
extern const QString TxtConvertChooseBackgroundColor;
extern const QString TxtConvertChooseOtherBackgroundColor;
extern const QString TxtConvertChromaKey;
extern const QString TxtConvertChromaResultNext;
extern const QString TxtConvertTrimVideoMarkersHint;
extern const QString TxtConvertCanReplaceSound;
extern const QString TxtConvertCannotAddBackgroundFile;
extern const QString TxtConvertChromaPickPoint;
extern const QString TxtConvertWebcamRecordingStop;
extern const QString TxtConvertWebcamConnectError;
extern const QString TxtConvertCannotSetMode;
extern const QString TxtConvertWebcamDisconnected;
extern const QString TxtConvertMicrophoneDisconnected;
extern const QString TxtConvertWebcamRecordError;
extern const QString TxtConvertMkvFileFilter;
extern const QString TxtConvertRecordingStatus;
extern const QString TxtConvertRecordingSizeFps;
extern const QString TxtConvertRecordingSize;
extern const QString TxtConvertStartRecording;
extern const QString TxtConvertStopRecording;
extern const QString TxtConvertNotSelected;
extern const QString TxtConvertNoSound;
extern const QString TxtConvertNoDevices;
extern const QString TxtConvertCropVideo;
extern const QString TxtConvertCropPhoto;
extern const QString TxtConvertCameraOff;
extern const QString TxtConvertTurnCameraOn;
extern const QString TxtConvertTurnCameraOff;
extern const QString TxtConvertNewRecording;
extern const QString TxtConvertCannotLoadPreviewFile;
extern const QString TxtConvertFileSaveErrorNotSaved;
extern const QString TxtConvertFileSaveErrorNotAdded;
extern const QString TxtConvertRecordingNotSavedSave;
extern const QString TxtConvertInvalidProportions;

// Month names in the genitive, then the words for the end of a month.
extern const std::array<QString, 13> TxtMonthNames;

// Message-box captions and buttons.
extern const QString TxtMsgBoxWarning;
extern const QString TxtMsgBoxYes;

// Blend modes: 43 pairs of a mode name followed by the flag "1".
extern const std::array<QString, 86> TxtBlendModes;

// Effects page and effect presets.
extern const QString TxtEffectsChoosePresetToDelete;
extern const QString TxtEffectsConfirmDeletePreset;
extern const QString TxtEffectsBasic;
extern const QString TxtEffectsClassic;
extern const QString TxtEffectsBrightnessContrastSaturation;
extern const QString TxtEffectsRotate90CounterClockwise;
extern const QString TxtEffectsRotate90Clockwise;
extern const QString TxtEffectsRotate180;
extern const QString TxtEffectsCurves;
extern const QString TxtEffectsToning;
extern const QString TxtEffectsMaskWithEffects;
extern const QString TxtEffectsLightEffects;
extern const QString TxtEffectsVignetting;
extern const QString TxtEffectsFilmGrain;
extern const QString TxtEffectsLevels;
extern const QString TxtEffectsShake;
extern const QString TxtEffectsLintOrScratches;
extern const QString TxtEffectsHorizontalStripes;
extern const QString TxtEffectsVerticalStripes;
extern const QString TxtEffectsEffectsPreview;
extern const QString TxtEffectsVideoOverlay;
extern const QString TxtEffectsEnterPresetName;
extern const QString TxtEffectsAddEffectsToSavePreset;
extern const QString TxtEffectsTemplateNameForbiddenChars;
extern const QString TxtEffectsCannotDownloadVideoBackground;
extern const QString TxtFootageServerNotSet;  // no footage server: nothing is fetched
extern const QString TxtFootageNoSignature;   // the reason of an answer that is no footage
extern const QString TxtEffectsPreviewProcessingError;
extern const QString TxtEffectsEffectAlreadyAdded;
extern const QString TxtEffectsMyEffects;

// Colour dialog, audio lanes, timeline hints, music library.
extern const QString TxtTimelineProjectLoadErrorNewVersion;
extern const QString TxtTimelineClearMusicTrack;
extern const QString TxtTimelineClearVoiceTrack;
extern const QString TxtTimelineAddAudioFile;
extern const QString TxtTimelineAddMicrophoneRecord;
extern const QString TxtTimelineDeleteAudioFile;
extern const QString TxtTimelineDeleteMicrophoneRecord;
extern const QString TxtTimelineUnmuteSound;
extern const QString TxtTimelineMuteSound;
extern const QString TxtTimelineAddOwnFile;
extern const QString TxtTimelineSimpleTitles;
extern const QString TxtTimelineComplexTitles;
extern const QString TxtTimelineAutoColor;
extern const QString TxtTimelineAspectXY;
extern const QString TxtTimelineRestoreToWindow;
extern const QString TxtTimelineMaximize;
extern const QString TxtTimelineEffectSettings;
extern const QString TxtTimelineEffectGallery;
extern const QString TxtTimelineDisableLayersPlayback;
extern const QString TxtTimelineEnableLayersPlayback;
extern const QString TxtTimelineDisableTrackPlayback;
extern const QString TxtTimelineEnableTrackPlayback;
extern const QString TxtTimelinePlayerFullScreen;
extern const QString TxtTimelineExitFullScreen;
extern const QString TxtTimelineDeleteSelectedClips;
extern const QString TxtTimelineDeleteSelectedTitles;
extern const QString TxtTimelineDeleteSelectedAudioFiles;
extern const QString TxtTimelineDeleteSelectedTransition;
extern const QString TxtTimelineDeleteSelectedTransitions;
extern const QString TxtTimelineTrimAudioMarkersHint;
extern const QString TxtTimelineMusicCatalogTitle;
extern const QString TxtTimelineMusicCatalogCaption;
extern const QString TxtTimelineMusicCategories;
extern const QString TxtTimelineMusicGenres;
extern const QString TxtTimelineMusicTempos;
extern const QString TxtTimelineMusicDurations;
extern const QString TxtTimelineMusicMoods;
extern const QString TxtTimelineMusicVocals;
extern const QString TxtTimelineMusicRatings;
extern const QString TxtTimelineMusicCatalogColumn;
extern const QString TxtTimelineMusicCategory;
extern const QString TxtTimelineMusicGenre;
extern const QString TxtTimelineMusicTempo;
extern const QString TxtTimelineMusicDuration;
extern const QString TxtTimelineMusicMood;
extern const QString TxtTimelineMusicVocal;
extern const QString TxtTimelineMusicRating;
extern const QString TxtTimelineAllTracks;
extern const QString TxtTimelineFavorites;
extern const QString TxtTimelineMyCollection;
extern const QString TxtTimelineSearchFoundTracksMany;
extern const QString TxtTimelineSearchFoundTrackOne;
extern const QString TxtTimelineSearchFoundTracksFew;
extern const QString TxtTimelineTrackDuration;
extern const QString TxtTimelineEmptyList;
extern const QString TxtTimelineNoTracksFound;
extern const QString TxtTimelineMusicFiles;
extern const QString TxtTimelineAddToFavorites;
extern const QString TxtTimelineRemoveFromFavorites;
extern const QString TxtTimelineTrackPause;
extern const QString TxtTimelineTrackPlay;
extern const QString TxtTimelinePlayerPause;
extern const QString TxtTimelinePlayerResume;
extern const QString TxtTimelineListen;
extern const QString TxtTimelineStop;
extern const QString TxtTimelineRecord;
extern const QString TxtTimelineAudioInFormat;
extern const QString TxtTimelineAddToProject;
extern const QString TxtTimelineApplyToAllFullFrameTitles;
extern const QString TxtTimelineTitles;
extern const QString TxtTimelineMusicFileNotFound;
extern const QString TxtTimelineMusicNoAccess;        // a track download that failed
extern const QString TxtTimelineMusicContactSupport;  // the music error window's last line

// Clip properties, recorder, slideshow wizard steps, timeline attach states.
extern const QString TxtClipDeleteTracksFromCollection;
extern const QString TxtClipCannotLoadFFmpeg;
extern const QString TxtClipCannotStartMicrophone;
extern const QString TxtClipRecordFileUnavailable;
extern const QString TxtClipRecordingError;
extern const QString TxtClipConfirmDeleteAllClips;
extern const QString TxtClipChangePhotoDuration;
extern const QString TxtClipDragImageEdge;
extern const QString TxtClipChangeTitlesDuration;
extern const QString TxtClipDragTitlesEdge;
extern const QString TxtClipRestoreNewProjectBackup;
extern const QString TxtClipRestoreProjectBackup;
extern const QString TxtClipConversionTime;
extern const QString TxtClipRemaining;
extern const QString TxtClipAll;
extern const QString TxtClipDescribeYourActions;
extern const QString TxtClipSupportAddressNotSet;  // the error report's support button without an address
extern const QString TxtClipMusicLibraryAddressNotSet;  // a track to fetch while no music service is set
extern const QString TxtClipMusicLibraryOpenFailed;     // the music library could not be refreshed
extern const QString TxtClipTrimVideo;
extern const QString TxtClipPhotoDuration;
extern const QString TxtClipTitlesDuration;
extern const QString TxtClipTrimAudio;
extern const QString TxtClipVideoDuration;
extern const QString TxtClipAudioDuration;
extern const QString TxtClipSlideshowAddPhotosAndVideos;
extern const QString TxtClipSlideshowChooseTitles;
extern const QString TxtClipSlideshowAddMusic;
extern const QString TxtClipSlideshowChooseTransitions;
extern const QString TxtClipSlideshowChooseEffect;
extern const QString TxtClipTotalProjectDuration;
extern const QString TxtClipTotalMusicDuration;
extern const QString TxtClipMuteSound;
extern const QString TxtClipUnmuteSound;
extern const QString TxtClipEditTitles;
extern const QString TxtClipChooseTitlesTemplate;
extern const QString TxtClipCannotAddMusicFiles;
extern const QString TxtClipNoImagesInFolder;
extern const QString TxtClipConfirmClearMusicList;
extern const QString TxtClipConfirmClearFileList;
extern const QString TxtClipCannotLoadFileDamaged;
extern const QString TxtClipLayersAttachOn;
extern const QString TxtClipLayersAttachOff;
extern const QString TxtClipTracksAttachOn;
extern const QString TxtClipTracksAttachOff;
extern const QString TxtClipConfirmDeleteTitles;
extern const QString TxtClipTrimSelectedClip;
extern const QString TxtClipTrimSelectedTrack;
extern const QString TxtClipFrameOfFrames;
extern const QString TxtClipFullScreen;
extern const QString TxtClipRestoreToWindow;
extern const QString TxtClipProjectProportions;
extern const QString TxtClipCannotSaveFilesMissing;
extern const QString TxtClipWindowsVersionNotSupported;

// Pan and zoom, video layers, speech synthesis.
extern const QString TxtLayersZoomInArea;
extern const QString TxtLayersZoomOutArea;
extern const QString TxtLayersAnimateVideo;
extern const QString TxtLayersAnimatePhoto;
extern const QString TxtLayersTrimVideo;
extern const QString TxtLayersDisableVideoLayersPlayback;
extern const QString TxtLayersEnableVideoLayersPlayback;
extern const QString TxtLayersVideoLayersAttachOn;
extern const QString TxtLayersVideoLayersAttachOff;
extern const QString TxtVideoLayersMoveClearsLinked;
extern const QString TxtLayersOverlayTrackHint;
extern const QString TxtLayersVideoOverlayTrackHint;
extern const QString TxtLayersMainVideoTrackHint;
extern const QString TxtLayersMainAudioTrackHint;
extern const QString TxtLayersVoiceTrackHint;
extern const QString TxtLayersChooseSoundToListen;
extern const QString TxtLayersChooseVoice;
extern const QString TxtLayersMood;
extern const QString TxtLayersSpeed;
extern const QString TxtLayersSlowed;
extern const QString TxtLayersNewVoiceOver;
extern const QString TxtLayersVoiceOverAnyText;

// Speech moods: three pairs of a service key and its caption.
extern const std::array<QString, 6> TxtSpeechMoods;

// Speech results, media panel, postcard wizard, censorship, recording.
extern const QString TxtToolsSpeechConnectError;
extern const QString TxtToolsUnknownServiceError;
extern const QString TxtToolsSpeechServiceError;
extern const QString TxtToolsSpeechTextTooLong;
extern const QString TxtToolsSpeechNoVoice;
extern const QString TxtToolsSpeechChooseMood;
extern const QString TxtToolsSpeechSetSpeed;
extern const QString TxtToolsSpeechEnterText;
extern const QString TxtToolsSpeechUnknownError;
extern const QString TxtToolsSpeechNotYetVoiced;
extern const QString TxtToolsSpeechFileMayBeLost;
extern const QString TxtToolsSpeechWaitToFinish;
extern const QString TxtToolsSpeechFileSaved;
extern const QString TxtToolsSpeechNoServer;
extern const QString TxtToolsWantToOpenIt;
extern const QString TxtToolsCannotSaveFile;
extern const QString TxtToolsConfirmDeleteAllTransitions;
extern const QString TxtToolsSkew;
extern const QString TxtToolsLeftSkew;
extern const QString TxtToolsMediaFiles;
extern const QString TxtToolsCannotLoadPhoto;
extern const QString TxtToolsCannotLoadVideo;
extern const QString TxtToolsBack;
extern const QString TxtToolsChooseMask;
extern const QString TxtToolsFileNotFoundRenamed;
extern const QString TxtToolsChosenFilesNotFound;
extern const QString TxtToolsSomeFilesNotFound;
extern const QString TxtToolsMicrophoneRecords;
extern const QString TxtToolsTurnMicrophoneOn;
extern const QString TxtToolsTurnMicrophoneOff;
extern const QString TxtToolsMicrophoneRecordingStopped;
extern const QString TxtToolsPlayVideoWhileRecording;
extern const QString TxtToolsPlayVideo;
extern const QString TxtToolsProjectAudioFileMissing;
extern const QString TxtToolsProjectAudioFilesMissing;
extern const QString TxtToolsProjectPicturesNotUnpacked;
extern const QString TxtMessageMediaFileMissingCaption;
extern const QString TxtMessageMediaFileMissingNamed;
extern const QString TxtMessageMediaFileLookedIn;
extern const QString TxtMessageMediaFilesLookedIn;
extern const QString TxtMessageRelinkWrongKind;
extern const QString TxtMessageFindFile;
extern const QString TxtToolsPostcardCreation;
extern const QString TxtToolsPostcardProjectDuration;
extern const QString TxtToolsPostcardTotalAudioDuration;
extern const QString TxtToolsProjectFileDamaged;
extern const QString TxtToolsPostcardTemplates;
extern const QString TxtToolsPostcardPhotosAndVideos;
extern const QString TxtToolsPostcardAddMusic;
extern const QString TxtToolsPostcardEditText;
extern const QString TxtToolsPostcardExport;
extern const QString TxtToolsTemplateLoadErrorNewVersion;
extern const QString TxtToolsTemplateFileNotFound;
extern const QString TxtToolsPostcardChooseTemplateHint;
extern const QString TxtToolsPostcardChooseTemplate;
extern const QString TxtToolsTemplateNeedsVideosAndPhotos;
extern const QString TxtToolsTemplateNeedsVideos;
extern const QString TxtToolsTemplateNeedsPhotos;
extern const QString TxtToolsAddVideosAndPhotos;
extern const QString TxtToolsAddPhotos;
extern const QString TxtToolsAddVideos;
extern const QString TxtToolsAddMoreVideosAndPhotos;
extern const QString TxtToolsAddMorePhotos;
extern const QString TxtToolsAddMoreVideos;
extern const QString TxtToolsFilesLoadedPressNext;
extern const QString TxtToolsPreparingData;
extern const QString TxtToolsVideoLayersFeature;
extern const QString TxtToolsRequiredVideoDuration;
extern const QString TxtToolsConfirmClosePostcard;
extern const QString TxtToolsFilesAlreadyAdded;
extern const QString TxtToolsTooManyVideoFiles;
extern const QString TxtToolsTooManyPhotos;
extern const QString TxtToolsTooManyFiles;
extern const QString TxtToolsContinueQuestion;
extern const QString TxtToolsCannotDownloadTemplate;
extern const QString TxtToolsCensorArea;
extern const QString TxtToolsKeyFrame;
extern const QString TxtToolsCensorAreaSettings;
extern const QString TxtToolsCensorAreaAnimationSettings;
extern const QString TxtToolsCensorAddAreasHint;
extern const QString TxtToolsHideArea;
extern const QString TxtToolsShowArea;
extern const QString TxtToolsHideAreaOnFrame;
extern const QString TxtToolsShowAreaOnFrame;
extern const QString TxtToolsVideoPreview;
extern const QString TxtToolsStopPreview;
extern const QString TxtToolsKeyFramesTooClose;
extern const QString TxtToolsCensorParametersChanged;
extern const QString TxtToolsCensorMaxAreas;
extern const QString TxtToolsChangeVolume;
extern const QString TxtToolsMilliseconds;
extern const QString TxtToolsCannotAddFileNoResources;
extern const QString TxtToolsVideoSaveErrorStopped;
extern const QString TxtToolsVideoSaveErrorHardwareHint;
extern const QString TxtToolsResetEnhancements;
extern const QString TxtToolsNotUsed;
