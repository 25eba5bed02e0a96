// The run-time error codes: the number that the run-time error report shows
// and the exit status, for every failed console read and file operation.
#pragma once

constexpr int ErrorPathNotFound = 3;
constexpr int ErrorTooManyOpenFiles = 4;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorInvalidHandle = 6;
constexpr int ErrorReadFailed = 100;
constexpr int ErrorDiskFull = 101;
constexpr int ErrorInvalidNumber = 106;
constexpr int ErrorWriteProtected = 150;
constexpr int ErrorDriveNotReady = 152;
constexpr int ErrorDeviceFault = 162;
