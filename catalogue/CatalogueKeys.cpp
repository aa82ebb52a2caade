/*
 * Holds the fixed list of catalogue keys the program translates and reports which of them a given
 * list of keys lacks. required() builds the list once in a function-local static and hands out a
 * reference to it. missing() turns the given keys into a hash set and walks required() in order,
 * so its result keeps the list's order and each check is a single lookup. The static list is the
 * only state, and it never changes after it is built.
 */
#include "CatalogueKeys.h"

#include <QSet>

// Returns the same list object on every call, and callers get a reference rather than a copy, so
// the long initialiser below runs only once per process.
const QStringList &CatalogueKeys::required()
{
    // A function-local static is initialised on the first call, even when several threads make
    // that call at once. Each key keeps the catalogue's spelling exactly, including case, hyphens,
    // spaces and the colon in "MNEN 16726:2015", because missing() compares whole strings. Keys
    // that differ only in case, such as "ARVOCM21" and "ArvoCM21", are separate entries, and each
    // needs its own catalogue row. The first block runs roughly alphabetically, and later keys are
    // appended in groups under the comments inside the list. A new key may go anywhere: its
    // position changes only the order in which missing() reports it, never whether it is found.
    static const QStringList keys = {
        "10Minutes", "15Minutes", "1Minute", "1Second", "20mA", "20mAAdjustment", "20mACalibrationCounter",
        "20mAEquivalent", "2Minutes", "30Minutes", "3Minutes", "4-20mAMovingAverage",
        "4-20mAMovingAverageCount", "4-20mAOutputParameter", "4-20mAOutputRange", "4mA", "4mAAdjustment",
        "4mACalibrationCounter", "4mAEquivalent", "5Minutes", "60Minutes", "ActiveMA", "AFR", "AnalogMA",
        "AnalogStartButton", "AnalogStopButton", "Apply", "ApplyingChanges", "ApplyingValue",
        "ApplyingValues", "Arvo", "ARVOCM21", "ArvoCM21", "Bexa", "BexaCM21", "Boost5Min", "BOOSTING",
        "Calibration4-20mA", "CH4", "CH4ZeroMedium", "CheckListNotCompleted", "Cirn", "CirnCM21", "CM01",
        "CM02", "CM03", "CM04", "CM05", "CM08", "CM09", "CM10", "CM11", "CM12", "CM13", "CM14", "CM15",
        "CM16", "CM17", "CM18", "CM19", "CM20", "CM22", "CM23", "CM24", "CM25", "CM26", "CM27", "CM28",
        "CM29", "CM30", "CO2", "CommunicationType", "COMPorts", "CONFIGURATION", "ConnectFirstText",
        "ContactDRV", "ContactORV", "ContactPMR", "CopyrightText", "CorrelativeModel", "DACValue",
        "DataLogging", "Default", "Density", "DEVICEINFORMATION", "Disabled", "Dulo", "DuloCM21",
        "DurationSpan", "DurationValidation", "DurationZero", "Enabled", "ErrAnalogMax", "ErrAnalogMin",
        "ErrAnalogNum", "ErrAnalogRange", "ErrAnalogSingleNum", "ErrComPort", "ErrInvalidConnectionInfoText",
        "ErrIPAddress", "ErrIPAddressInt", "ErrLevelPass", "ErrLevelPassNoID", "ErrLoginFailed",
        "ErrLostCOMPort", "ErrLostTCPPort", "ErrModbus", "ErrModbusAddress", "ErrModbusAddressInt",
        "ErrModbusCom", "ErrModbusFail", "ErrModbusNotNumber", "ErrModbusRange", "ErrPass", "ErrPassNoID",
        "ErrResetRegister", "ErrStaleData", "ErrTCPFail", "ErrTCPPortRange", "ErrUnexpected",
        "ErrUpdatePassSetting", "ErrVerifyPass", "ErrWriteBoost", "ErrWriteConfig", "ErrWriteDACCalibration",
        "ErrWriteDACOverwrite", "ErrWriteLevelPass", "ErrWritePass", "ErrWriteTimeDate", "ErrWrongOnx",
        "FirmwareVersion", "FlowRate", "GraphicalOutput", "H2", "H2S", "Hi", "Hourly", "Hs", "InactiveNoMA",
        "InfoAnalog", "InfoAnalogAverage", "InfoAnalogMax", "InfoAnalogMin", "InfoAnalogParameter",
        "InfoAnalogRangeInfo", "InfoAnalogSingle", "InfoApplyConfig", "InfoApplyDACCalibration",
        "InfoAuthorizationEnter", "InfoAvgGranularity", "InfoBoosting", "InfoBoostingSeconds",
        "InfoCO2NotAvailable", "InfoCommunication", "InfoCOMPort", "InfoCorrelative", "InfoDAC",
        "InfoGUIPassword", "InfoH2NotAvailable", "InfoIPAddress", "InfoIPPort", "InfoLanguage", "InfoLevel0",
        "InfoLevel1", "InfoLevel2", "InfoLevel3", "InfoLevel4", "InfoLevel5", "InfoLogging",
        "InfoLoggingPopup", "InfoLogGranularity", "InfoLogin", "InfoLoginProcess", "InfoMethaneNumber",
        "InfoModbus", "InfoModbusAverage", "InfoNotLogin", "InfoPlotMax", "InfoPlotMin", "InfoPlotMinMax",
        "InfoPlotOutput", "InfoReference", "Information", "InfoSetAnalogBounds", "InfoSetModbus",
        "InfoSetOnxTime", "InfoSettingDefaultMinMax", "InfoStandards1", "InfoStandards2", "InfoStandards3",
        "InfoStandards4", "InfoStandards5", "InfoStartAnalogTest", "InfoStoppedAnalogTest",
        "InfoSystemSerial", "InfoText", "InfoUnit", "InterfacePass", "InterfaceTitle", "Language",
        "LevelPass", "LoggingFormat", "LoggingGranularity", "Login", "LoginTitle", "Logout",
        "LogTimeFormatComma", "Manual", "ManualONXDateAndTime", "Maximum", "MeteringReferenceConditions",
        "MethaneNumber", "Minimum", "MN", "MNEN 16726:2015", "MNISO", "MNModel", "ModbusAddress", "ModbusMA",
        "ModbusMovingAverage", "ModbusMovingAverageCount", "N2", "NoteCancelValidation", "NoteCancelZero",
        "NoteCloseValidation", "NoteSettingsValidation", "O2", "OK", "OnxBoardSerial", "Output",
        "OutputDescription1", "OutputDescription10", "OutputDescription11", "OutputDescription2",
        "OutputDescription3", "OutputDescription4", "OutputDescription5", "OutputDescription6",
        "OutputDescription7", "OutputDescription9", "OutputParamStringComma",
        "OutputParamStringCommaValidation", "OutputValidation", "OutputValueStringComma",
        "OutputValueStringCommaValidation", "OutputVELRawString", "PCDateAndTime", "Pressure",
        "PressureValidation", "PROPERTIESINFORMATION", "ReferenceConditions", "RelativeDensity",
        "REPORTEDVALUES", "RestoreDefaultValues", "SAFR", "SeparatorComma", "SeparatorSemiColon",
        "SetAvgGranularity", "SetOnxDateAndTime", "SetRTUAddress", "SetSystemSerial", "Settings",
        "SPAN_GROUP", "SPANCH4_GROUP", "SPANCHECKLIST", "SpanFailed", "SpanMolePercent", "SpannedCH4",
        "SpannedCO2", "SpanningCH4Sensor", "SpanningCO2Sensor", "SPANPROCEDUREINFORMATION",
        "STANDARDSINFORMATION", "StartLogging", "StartSpan", "StartSpanCH4", "StartValidation", "StartZero",
        "StartZeroCH4", "STATUS", "Status1Register", "Status2Register", "StopLogging", "TCDSensorID",
        "Temperature", "TemperatureValidation", "Test4-20mAOutput", "TimeDateTitle", "Units", "Validation",
        "VALIDATIONCHECKLIST", "ValidationFinished", "ValidationMedium", "VALIDATIONPROCEDUREINFORMATION",
        "ValidationRunning", "VeldrinOnxDate", "VeldrinOnxHardwareModel", "VeldrinOnxModbusAddress",
        "VeldrinOnxSerialNumber", "VeldrinOnxTime", "ViscositySensorID", "WarnAlreadyBoosting",
        "WarnBufferAssign", "WarnBufferUpdate", "WarnCSVOpen", "WarnHardwareModel", "WarnModbus",
        "WarnNoFreshData", "WarnPlotMin", "WarnPlotNum", "WarnSettingsNotUpdated", "WarnStaleData",
        "WarnUpdateSettingsPage", "WIi", "WIs", "Z", "ZERO_GROUP", "ZEROCH4_GROUP", "ZEROCHECKLIST",
        "ZeroedCH4", "ZeroedCO2", "ZeroFailed", "ZeroingCH4Sensor", "ZeroingCO2Sensor", "ZeroMedium",
        "ZEROPROCEDUREINFORMATION",
        // commissioning certificate, forced output, guided calibration
        "CertTitle", "CertDevice", "CertConfiguration", "CertUnitSystem", "CertUnit", "CertCalibration",
        "CertCode4mA", "CertCode20mA", "CertZeroSpan", "CertZeroSpanDone", "CertZeroSpanNotDone",
        "CertUnknown", "CertStatistics", "CertValue", "CertCount", "CertMean", "CertStdDev", "CertMin",
        "CertMax", "CertDrift", "CertReference", "CertDeviation", "CertResult", "CertDriftNote",
        "CertNormalizedViscosity", "CertNormalizedThermalConductivity", "CertTimeConstant", "CertTransfer",
        "CertVerdict", "CertPass", "CertFail", "CertInvalid", "CertNotAssessed", "CertReasonUnreadable",
        "CertReasonNoRows", "CertReasonNaN", "CertReasonMalformed", "CertReasonGaps", "CertReasonTooFew",
        "CertReasonDevices", "CertReasonReference", "CertReasonTimeNotRising", "CertReasonTooShort",
        "CertReasonSettings", "CertReasonIncomplete", "CertReasonNothingExpected",
        "CertReasonTimelineUnknown", "CertReasonCancelled", "CertRule", "CertMadeWith", "CertInterval",
        "CertReportFiles", "CertPeriod", "CertIssued", "CertOperator", "CertSignature", "OutputForced",
        "OutputForcedEnds", "WarnOutputForcedTimeout", "InfoOutputReleased", "ErrOutputRelease",
        "OutputForcedFound", "OutputRelease", "WarnOutputForcedFound", "WarnOutputForcedTool",
        "WarnOutputStateUnread", "WarnDeviceLeftUnlocked", "ErrDeviceLeftUnlocked", "WarnLockUnread",
        "GuidedCalibration", "GuidedCodeA", "GuidedCodeB", "GuidedReadingA", "GuidedReadingB", "GuidedDrive",
        "GuidedCompute", "GuidedOpen", "ErrGuidedCode", "ErrGuidedDrive", "ErrMeterReading",
        "ErrGuidedSamePoint", "ErrGuidedRange", "InfoGuidedCodes", "CertificateTitle", "CertReferenceGas",
        "CertReferenceValue", "CertReferenceTolerance", "CertRunButton", "CertFileButton", "CertChooseFile",
        "CertWorking", "CertCancel", "InfoCertificateWritten", "ErrCertificateWrite", "ErrReferenceValue",
        // configuration form checks, configuration files and the logbook
        "WarnFormPartlyStale", "WarnNoManualTime", "WarnModelNotAvailable", "ErrAvgGranularity",
        "ErrSystemSerial", "ErrMovingAverageCount", "ErrAnalogBound", "WarnLoginChanged",
        "ErrSpanMolePercent", "ErrConfigNotWritten", "ErrFormNotFilled", "ErrConfigRead",
        "ErrConfigDeviceValue", "ErrConfigNotJson", "ErrConfigNotConfiguration", "ErrConfigVersion",
        "ErrConfigFileDamaged", "ErrConfigFileWrite", "ErrConfigFileRead", "ErrConfigLoginFirst",
        "ErrConfigLevel", "ErrConfigHardware", "ErrConfigModel", "ErrConfigReadBack", "ErrConfigNotVerified",
        "InfoConfigVerified", "InfoConfigWritten", "InfoConfigKept", "ConfigKeptDeviceOwn", "ConfigKeptLevel",
        "ConfigKeptLocked", "ConfigKeptHourly", "InfoConfigSaved", "InfoConfigDifferences",
        "ErrConfigPasswordLength", "ErrConfigLogin", "ErrConfigNoPasswords", "ErrConfigConnect",
        "InfoWriteSteps", "StepAcknowledged", "StepNotAnswered", "StepNotSent", "WarnMayBeUnlocked",
        "ErrConfigWriteUnanswered", "InfoRelockedOnRetry", "ConfigKeptDeviceOwnTool", "ErrConfigVersionText",
        "ConfigFileTitle", "ConfigSave", "ConfigCompare", "ConfigCompareFiles", "ConfigLoad",
        "ConfigIncludeAddress", "ConfigIncludeSerial", "ConfigColName", "ConfigColUnit", "ConfigColFile",
        "ConfigColDevice", "ConfigBusy", "InfoConfigLoaded", "InfoConfigNoLoad", "LogbookTitle", "LogbookAll",
        "LogbookKindlogin", "LogbookKindwrite", "LogbookKindcalibration", "LogbookKindzero_span",
        "LogbookKindboost", "LogbookKindclock", "LogbookKindvalidation", "LogbookColTime", "LogbookColKind",
        "LogbookColWhat", "LogbookColOld", "LogbookColNew", "LogbookColAck", "LogbookColVerified",
        "LogbookColDetail", "LogbookExport", "InfoLogbookExported", "ErrLogbookExport",
        "ErrLogbookUnavailable", "InfoLogbookDevice", "ErrConfigNoForm", "ErrConfigFileSpecial",
        "ErrConfigFileTooLarge",
        // log rows at close and appending to an existing log
        "LogRowsAtCloseTitle", "InfoLogRowsAtClose", "ErrLogRowsLost", "LogAppendTitle", "LogAppendQuestion",
        // About box
        "About", "AboutVersion", "AboutBuild", "AboutLibraries", "AboutLicences",
        // log viewer
        "ViewerTitle", "ViewerButton", "ViewerOpen", "ViewerWholeFile", "ViewerExportPng", "ViewerExportCsv",
        "ViewerHelp", "ViewerLoading", "ViewerLoaded", "ViewerSkipped", "ViewerArchived", "ViewerNoRows",
        "ViewerRecording", "ViewerTwoUnits", "ViewerDateTime", "ViewerExporting", "ViewerSaved",
        "ViewerSaveFailed",

        // link diagnostics and traffic monitor
        "LinkTitle", "LinkRequests", "LinkAnswers", "LinkTimeouts", "LinkCrc", "LinkWrongUnit",
        "LinkWrongFunction", "LinkWrongLength", "LinkBadFrame", "LinkExceptions", "LinkDown", "LinkRoundTrip",
        "LinkPolls", "LinkLastError", "LinkNone", "LinkReset", "LinkTraffic", "TrafficLegend", "TrafficPause",
        "TrafficResume", "TrafficSave", "InfoTrafficSaved", "ErrTrafficSave",

        // what the tool is doing: files written, the validation run's progress
        "OpenFolder", "InfoValidationStarted", "InfoValidationMinute", "InfoValidationEnded",
        "ValidationTimeLeft",
        // the logbook's fixed words
        "LogbookAccessLevel", "LogbookConfiguration", "LogbookReadBack", "LogbookAccessLock",
        "LogbookCalibrationCodes", "LogbookAnalogTest", "LogbookAnalogTestFound", "LogbookDeviceClock",
        "LogbookSensorBoost", "LogbookCO2Zero", "LogbookCO2Span", "LogbookCH4Zero", "LogbookCH4Span",
        "LogbookValidationOutput", "LogbookValidationRun", "LogbookPassed", "LogbookFailed", "LogbookOn",
        "LogbookOff", "LogbookCompleted", "LogbookStopped", "LogbookVerified", "LogbookNotVerified",
        "LogbookNoValueChanged", "LogbookSent", "LogbookUnlocked", "LogbookRelocked"};
    // The reference stays valid until static objects are destroyed at program exit, so callers may
    // keep it.
    return keys;
}

// Absent keys come out in required()'s order, not in the order of `present`. Keys in `present`
// that the list does not name are ignored, and repeats in `present` change nothing. An empty
// `present` returns the whole required list, and a `present` that holds every key returns an empty
// list.
QStringList CatalogueKeys::missing(const QStringList &present)
{
    // Building the set once makes each check below a hash lookup instead of a scan of `present`.
    // Matching is exact and case-sensitive with no trimming, so a catalogue key written "ok" or
    // "OK " does not count as "OK".
    const QSet<QString> have(present.begin(), present.end());
    // Stays empty when nothing is missing, so an empty result means the catalogue covers every
    // required key.
    QStringList absent;
    for (const QString &key : required())
        if (!have.contains(key))
            absent.append(key);
    return absent;
}
