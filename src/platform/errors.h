// The program's error numbers. The error log and the messages show them, so
// each keeps the number it has always had.
#pragma once

enum ErrorNumber : int {
    OutOfMemory = 14,
    BadFileName = 52,
    FileNotFound = 53,
    FileAlreadyOpen = 55,
    DeviceIOError = 57,
    FileAlreadyExists = 58,
    DiskFull = 61,
    InputPastEndOfFile = 62, // a record of the log ends before its last field
    DriveNotAvailable = 68,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
    LinkRefused = 77, // a symbolic link that is not followed
};
