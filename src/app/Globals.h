#pragma once

class TFMain;
class TDM;
class TFDir;
class TPassForm;
class TFNewPassword;
class TFDataBase;
class TAudimoRaport;
class TVisimoRaport;
class TFonimoRaport;

// The program's single instances, created by the start-up sequence in this
// order and kept until the program ends.
extern TFMain* FMain;
extern TDM* DM;
extern TFDir* FDir;
extern TPassForm* PassForm;
extern TFNewPassword* FNewPassword;
extern TFDataBase* FDataBase;
extern TAudimoRaport* AudimoRaport;
extern TVisimoRaport* VisimoRaport;
extern TFonimoRaport* FonimoRaport;
