# Installs the benchmarks' JavaScript peers (tests/js) as scripts/setup does: cmake -DNPM=... -DJS=... -P this file.
# A failed install (no network) is a warning, not a failed build: the benchmarks then say they ran without their peers.
execute_process(COMMAND ${NPM} ci --prefix ${JS} --no-audit --no-fund --ignore-scripts RESULT_VARIABLE result)
if(result EQUAL 0)
  file(COPY_FILE ${JS}/package-lock.json ${JS}/node_modules/.package-lock.json.installed)
else()
  message(WARNING "the benchmarks' JavaScript peers could not be installed (npm ci in ${JS}): "
                  "the benchmarks with a peer run without it and say so")
endif()
