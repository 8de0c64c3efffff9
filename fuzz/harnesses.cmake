# The fuzz harnesses, fuzz_<name>.cpp each, with what they link: the libFuzzer build and the seed
# replay of the tests build the same list.
set(RTV_FUZZ_HARNESSES
    imagereaders      # the image readers, one file suffix at a time
    picturedigest     # the capture's picture digest of every format, told by the bytes
    zipreader         # the ZIP reader, as skins and components are read and packages served
    skinxml           # the skin document reader
    skinscriptnumbers # the numbers of a received skin through the skin script generator
    quicktime         # the QuickTime atom reader
    pofile            # the PO file readers and writers of the project translations
    ptpdataset        # the dataset decoders, settings and USB transport of PTP cameras
    projectfile       # project files, the way a received project reaches the loader
    camerajson        # the JSON answers of a network camera
    cloudjson         # the JSON answers of the cloud service as its records take them
    componentpackage  # skin component packages, the way the components toolbox reads them
    componentinsert   # the insertion of component documents into a skin
    svg               # the SVG documents of a skin, cleaned and drawn
    lottieexpressions # the scan of a Lottie animation for expressions
    xmp               # the XMP packets of photographs
    pngtexts          # the text chunks of PNG files, taken by the keywords used
    picturehandoff    # what a stranger's picture is looked through as before Qt's handlers get it
    pictureclaims     # the sizes a GIF, WebP, BMP or JPEG file claims, before Qt's handlers get it
    gifreader         # our reader of GIF pictures within a job's budget
    bmpreader         # our reader of BMP pictures within a job's budget
    webpreader        # our reader of WebP pictures within a job's budget
    outputrecord      # the record an output folder keeps of what its exports wrote
    pagemarkup)       # a text the published page shows as HTML, as its allow-list reads it
set(rtv_fuzz_libs_imagereaders rtv_formats)
set(rtv_fuzz_libs_picturedigest rtv_formats rtv_base)
set(rtv_fuzz_libs_zipreader rtv_zip)
set(rtv_fuzz_libs_skinxml rtv_skin rtv_zip)
set(rtv_fuzz_libs_skinscriptnumbers rtv_skinscript)
set(rtv_fuzz_libs_quicktime rtv_skinvideo)
set(rtv_fuzz_libs_pofile rtv_translations)
set(rtv_fuzz_libs_ptpdataset rtv_cameraptp)
set(rtv_fuzz_libs_projectfile rtv_project rtv_config rtv_config)
set(rtv_fuzz_libs_camerajson rtv_camerasony)
# The two record files are built in, so the harness needs none of the cloud client's network parts.
set(rtv_fuzz_libs_cloudjson rtv_image rtv_formats Qt6::Core Qt6::Gui rtv_base rtv_base)
set(rtv_fuzz_sources_cloudjson ${PROJECT_SOURCE_DIR}/src/cloud/nimbraaccount.cpp
                               ${PROJECT_SOURCE_DIR}/src/cloud/nimbraproject.cpp)
set(rtv_fuzz_libs_componentpackage rtv_skincomponents rtv_skincontroller rtv_skineditormodel rtv_zip)
set(rtv_fuzz_libs_componentinsert rtv_skincomponents rtv_skincontroller rtv_skineditormodel rtv_zip)
# The harness draws with Qt SVG itself, beside the cleaning it tests.
find_package(Qt6 REQUIRED COMPONENTS Svg)
set(rtv_fuzz_libs_svg rtv_skinmedia Qt6::Svg)
set(rtv_fuzz_libs_lottieexpressions rtv_skin rtv_skinmedia rtv_base)
set(rtv_fuzz_libs_xmp rtv_formats rtv_base)
set(rtv_fuzz_libs_pngtexts rtv_formats rtv_base)
set(rtv_fuzz_libs_picturehandoff rtv_base)
set(rtv_fuzz_libs_pictureclaims rtv_base)
set(rtv_fuzz_libs_gifreader rtv_formats rtv_base)
set(rtv_fuzz_libs_bmpreader rtv_formats rtv_base)
set(rtv_fuzz_libs_webpreader rtv_formats rtv_base)
set(rtv_fuzz_libs_outputrecord rtv_output rtv_base)
set(rtv_fuzz_libs_pagemarkup rtv_base)

# rtv_add_fuzz_harness(<name> <target> [<driver sources>...])
# Builds the harness <name> with its libraries into the program <target>.
function(rtv_add_fuzz_harness name target)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${name}.cpp ${rtv_fuzz_sources_${name}} ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${rtv_fuzz_libs_${name}})
endfunction()
