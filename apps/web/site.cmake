# Lays out the site in SITE beside the program the link put there: the page's files from SOURCE,
# the icons from the icon theme in ICONS, index.html told the program's size, the service worker
# told the build's digest and its files, and .gz copies of the big files for servers that send
# them as they are.
#   cmake -DSOURCE=apps/web -DSITE=build/site -DICONS=build/icons/hicolor -P site.cmake

foreach(f app.js player.js load.js style.css manifest.webmanifest)
  configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
endforeach()
foreach(size 32 48 128 256)
  configure_file(${ICONS}/${size}x${size}/apps/huxlerama.png ${SITE}/icons/icon-${size}.png COPYONLY)
endforeach()

file(SIZE ${SITE}/huxlerama.wasm HUX_WASM_BYTES)
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)

# Every file the site is made of; the service worker keeps exactly these.
set(files index.html app.js player.js load.js style.css manifest.webmanifest huxlerama.js huxlerama.wasm
  icons/icon-32.png icons/icon-48.png icons/icon-128.png icons/icon-256.png)
set(digests "")
set(quoted "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
  list(APPEND quoted "'${f}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 HUX_SITE_VERSION)
list(JOIN quoted ", " HUX_SITE_FILES)
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)

# Compressed once here, with no name or time inside, so that the same build gives the same files.
foreach(f huxlerama.wasm huxlerama.js app.js)
  execute_process(COMMAND gzip -9 -n -k -f ${SITE}/${f} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${SITE}/${f}")
  endif()
endforeach()
