#pragma once

#include <QString>

// The fixed catalogue of captions and messages. Every entry is used exactly
// as it stands: leading and trailing spaces are part of the text.
namespace catalogue {

// Enumerators are the entries' places in the caption list (1-based).
enum class Caption : int {
  Ok = 1,
  Accept,
  Apply,
  Cancel,
  Start,
  Stop,
  Close,
  Browse,
  Options,
  Play,
  Next,
  Help,
  Exit,
  Date,
  Left,
  Right,
  Add,
  Remove,
  Clear,
  Save,
  Load,
  MainTitle,
  LoadButton,
  OpenDialogTitle,
  FilesToImport,
  DataGroup,
  FileGroup,
  DatabaseButton,
  InsertDataButton,
  DirOptionButton,
  DeleteButton,
  ShowResults,
  DirTitle,
  ArchiveDirButton,
  DataDirButton,
  LoginTitle,
  PassLabel,
  ChangePass,
  LoginCancel,
  LoginOk,
  DatabaseTitle,
  FirstName,
  Surname,
  Search,
  ClearSearch,
  PersonGroup,
  DeletePersons,
};

// Enumerators are the entries' places in the message list (1-based).
enum class Message : int {
  ConfirmExit = 1,
  NoDirectX,
  DirectX8,
  UnknownDirectX,
  InstallDirectX,
  DirectXInitError,
  ErrorCaption,
  InformationCaption,
  QuestionCaption,
  WarningCaption,
  OperationDone,
  OperationFailed,
  OperationAborted,
  MemoryAllocError,
  MemoryFreeError,
  MemoryAccessError,
  FileCreateError,
  FileOpenError,
  FileReadError,
  FileWriteError,
  FileCloseError,
  WrongFileFormat,
  MathError,
  LogError,
  PowerError,
  DivisionError,
  OverflowError,
  NoSystemFolders,
  WrongPassword,
  RegistryWriteError,
  PasswordChanged,
  DataInsertError,
  PersonDeleteError,
  AudimoDeleteError,
  VisimoDeleteError,
  FonimoDeleteError,
  ConfirmDelete,
  ImportSummaryImported,
  ImportSummaryBad,
  ArchiveSummaryDeleted,
  ReportLoadError,
  ReportPrepareError,
  ImportOffer,
  ArchiveOffer,
};

inline constexpr int kCaptionCount = 47;
inline constexpr int kMessageCount = 44;

QString caption(Caption id);
QString message(Message id);

// Where the program keeps its own settings (the stored password).
QString programKeyPath();

}  // namespace catalogue
