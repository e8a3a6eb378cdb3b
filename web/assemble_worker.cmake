# Writes the worker script: the WebAssembly module (its script, the binary
# inside) and the worker's own code, its files one after another, as the
# body of one function, sqWorkerMain. Loaded by the page as a classic
# script, it only defines that function; the page makes a worker from its
# source text, so that a page opened from the disk, which may neither fetch
# a file nor start a worker from one, still has it.
#   cmake -DMODULE=... "-DWORKER=FILE|FILE|..." -DOUTPUT=... -P assemble_worker.cmake
file(READ "${MODULE}" module_text)
string(REPLACE "|" ";" worker_files "${WORKER}")
set(worker_text "")
foreach(worker_file IN LISTS worker_files)
  file(READ "${worker_file}" part)
  string(APPEND worker_text "${part}")
endforeach()
file(WRITE "${OUTPUT}" "// The page's worker: libsqdecode as WebAssembly and web/worker/ (made by the build).
function sqWorkerMain() {
${module_text}
${worker_text}
}
")
