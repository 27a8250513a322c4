# The instrument's program file, a synthetic image made by tools/make_firmware_image.py.
# It lies where the desktop looks for a unit's default image when VTR_FIRMWARE_DATA_DIR is
# its data folder (Hardware/<program name>.BIN), and the controller's runs take the same
# bytes as their installed program, so that both sides agree on its CRC and version.
# Its version text is the instrument program's own, not the desktop's: a new desktop name or
# version leaves the image, its CRC and every unit's software check as they are.
set(VTR_FIRMWARE_VERSION "VTR 4170 1.00")
set(VTR_FIRMWARE_DATA_DIR ${CMAKE_BINARY_DIR}/firmware)
set(VTR_FIRMWARE_IMAGE ${VTR_FIRMWARE_DATA_DIR}/Hardware/4175.BIN)
add_custom_command(
  OUTPUT ${VTR_FIRMWARE_IMAGE}
  COMMAND ${VTR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/make_firmware_image.py ${VTR_FIRMWARE_IMAGE}
          ${VTR_FIRMWARE_VERSION}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_firmware_image.py
  COMMENT "Firmware image: ${VTR_FIRMWARE_IMAGE}"
  VERBATIM)
add_custom_target(vtr_firmware_image ALL DEPENDS ${VTR_FIRMWARE_IMAGE})
