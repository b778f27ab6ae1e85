-- The base database, at schema version 12. The build turns this script into tl.mdb;
-- @ADMIN_PASSWORD@ is replaced by the build setting TL_ADMIN_INITIAL_PASSWORD.
-- Dates are ISO text, money and hours are numbers rounded to four decimals,
-- text compares without regard to letter case.

CREATE TABLE Employees (
  EmployeeId             INTEGER PRIMARY KEY AUTOINCREMENT,
  LastName               VARCHAR(50) COLLATE NOCASE,
  FirstName              VARCHAR(50) COLLATE NOCASE,
  MI                     VARCHAR(5)  COLLATE NOCASE,
  Phone                  VARCHAR(25) COLLATE NOCASE,
  BirthDate              DATETIME,
  Wage                   MONEY,
  SocSecNum              VARCHAR(11) COLLATE NOCASE,
  DateHired              DATETIME,
  EmpPwd                 VARCHAR(10) COLLATE NOCASE,
  QbName                 VARCHAR(50) COLLATE NOCASE,
  VacationHrsAvailable   MONEY,
  SickHrsAvailable       MONEY,
  HrsPerDay              MONEY,
  VacationHrsAccumRate   INTEGER,
  VacationHrsAccumPer    INTEGER,
  VacationHrsAccumMethod INTEGER,
  SickHrsAccumRate       INTEGER,
  SickHrsAccumPer        INTEGER,
  SickHrsAccumMethod     INTEGER
);

CREATE TABLE TimeClock (
  TrxId       INTEGER PRIMARY KEY AUTOINCREMENT,
  EmployeeId  INTEGER,
  SessionType VARCHAR(12) COLLATE NOCASE,
  TimeIn      DATETIME,
  TimeOut     DATETIME,
  Hours       MONEY,
  Posted      INTEGER DEFAULT 0,
  PpEnds      VARCHAR(25) COLLATE NOCASE
);
CREATE INDEX TimeClockByEmployee ON TimeClock (EmployeeId, TimeIn);
CREATE INDEX TimeClockByTimeOut ON TimeClock (TimeOut);
CREATE INDEX TimeClockByPpEnds ON TimeClock (PpEnds);

-- One row per close of a pay period (see timeclock/startup/CloseRecordTable.cpp, which adds the
-- table to a database made before it).
CREATE TABLE PpCloses (
  CloseId       INTEGER PRIMARY KEY AUTOINCREMENT,
  PpEnds        VARCHAR(25) COLLATE NOCASE NOT NULL,
  CloseMark     VARCHAR(16) COLLATE NOCASE NOT NULL,
  PendingExport TEXT,
  Reopened      INTEGER DEFAULT 0,
  ExportPath    TEXT,
  ExportDevice  INTEGER,
  ExportInode   INTEGER
);
CREATE INDEX PpClosesByPpEnds ON PpCloses (PpEnds);

CREATE TABLE Passwords (
  Type     VARCHAR(25) COLLATE NOCASE,
  UserName VARCHAR(25) COLLATE NOCASE,
  PasWrd   VARCHAR(25),
  Hint     VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE DbVersion (
  VersionNmbr  INTEGER,
  OtCalcMethod INTEGER
);

INSERT INTO DbVersion (VersionNmbr, OtCalcMethod) VALUES (12, 0);
INSERT INTO Passwords (Type, UserName, PasWrd, Hint) VALUES ('Admin', 'Admin', '@ADMIN_PASSWORD@', '');
