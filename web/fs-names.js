// The page takes the track file from the program's file system
// (web/page-run.js: Module.FS.cwd, readdir, stat, isFile, readFile) and puts
// an opened track into it (mkdir, writeFile).  The optimiser that
// shortens the program's own names would shorten these too; here they are
// handed over under names it leaves alone.
Module['FS'] = FS;
FS['cwd'] = FS.cwd;
FS['chdir'] = FS.chdir;
FS['readdir'] = FS.readdir;
FS['stat'] = FS.stat;
FS['isFile'] = FS.isFile;
FS['isDir'] = FS.isDir;
FS['readFile'] = FS.readFile;
FS['writeFile'] = FS.writeFile;
FS['unlink'] = FS.unlink;
FS['rename'] = FS.rename;
FS['mkdir'] = FS.mkdir;
