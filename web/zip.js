// "Download all": one zip of the restored files, made with fflate
// (fflate.js, from npm) as a stream, each file read and compressed a piece
// at a time so that the page stays responsive. A library's members go into a
// folder named after it. Each entry is dated with the file's or the
// member's date (see page.js); two files of one name in one folder, and two
// folders or files of one name at the top, get " (2)", " (3)", … before the
// extension.
'use strict';

const ZIP_PIECE_BYTES = 1 << 20;

const Zipper = {
  // `name`, made different from every name in `taken`, which it joins.
  uniqueName(name, taken) {
    const dot = name.lastIndexOf('.');
    const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
    let unique = name;
    for (let n = 2; taken.has(unique.toLowerCase()); ++n) unique = `${stem} (${n})${extension}`;
    taken.add(unique.toLowerCase());
    return unique;
  },

  // The path of each of `files` in the zip: its name, in the folder of its
  // library ({name}, one object for each library) when it has one.
  paths(files) {
    const top = new Set(), folders = new Map();
    return files.map(({name, folder}) => {
      if (!folder) return this.uniqueName(name, top);
      if (!folders.has(folder)) folders.set(folder, {name: this.uniqueName(folder.name, top), taken: new Set()});
      const {name: folderName, taken} = folders.get(folder);
      return `${folderName}/${this.uniqueName(name, taken)}`;
    });
  },

  // A zip of `files` ({name, folder, blob, date}); `onProgress` gets the
  // share done, 0 to 1.
  async make(files, onProgress) {
    const pieces = [];
    let failure = null;
    const zip = new fflate.Zip((error, piece) => {
      if (error) failure = error; else pieces.push(piece);
    });
    const paths = this.paths(files);
    const total = files.reduce((sum, file) => sum + file.blob.size, 0);
    let done = 0;
    for (const [index, file] of files.entries()) {
      const entry = new fflate.ZipDeflate(paths[index], {level: 6});
      entry.mtime = file.date;
      zip.add(entry);
      let at = 0;
      do {
        const piece = new Uint8Array(await file.blob.slice(at, at + ZIP_PIECE_BYTES).arrayBuffer());
        at += piece.length;
        entry.push(piece, at >= file.blob.size);
        done += piece.length;
        onProgress(total ? done / total : 1);
      } while (at < file.blob.size);
      if (failure) throw failure;
    }
    zip.end();
    if (failure) throw failure;
    return new Blob(pieces, {type: 'application/zip'});
  },
};
