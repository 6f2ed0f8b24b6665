#!/usr/bin/env python3
"""Writes the input of the converter's spectrum benchmark: one run's spectra as an indexed mzML
file (64-bit m/z, 32-bit intensities, zlib-compressed) and as an MGF file with the same peaks, and
an MSFragger psm.tsv that names every STEP-th spectrum. Not a test.

    gen_spectra.py FOLDER SPECTRA PEAKS STEP

FOLDER gets psm.tsv, mzml/run1_calibrated.mzML and mgf/run1_calibrated.mgf."""
import base64
import os
import random
import struct
import sys
import zlib

folder, spectra, peaks, step = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
os.makedirs(os.path.join(folder, "mzml"), exist_ok=True)
os.makedirs(os.path.join(folder, "mgf"), exist_ok=True)
rng = random.Random(7)

HEADER = """<?xml version="1.0" encoding="utf-8"?>
<indexedmzML xmlns="http://psi.hupo.org/ms/mzml">
<mzML xmlns="http://psi.hupo.org/ms/mzml" version="1.1.0">
<cvList count="2">
<cv id="MS" fullName="Mass spectrometry ontology" version="4.1.0" URI="https://example.org/psi-ms.obo"/>
<cv id="UO" fullName="Unit Ontology" version="2014" URI="https://example.org/uo.obo"/>
</cvList>
<fileDescription><fileContent><cvParam cvRef="MS" accession="MS:1000580" name="MSn spectrum" value=""/></fileContent></fileDescription>
<softwareList count="1"><software id="gen" version="1"/></softwareList>
<instrumentConfigurationList count="1"><instrumentConfiguration id="IC"/></instrumentConfigurationList>
<dataProcessingList count="1"><dataProcessing id="dp"><processingMethod order="0" softwareRef="gen"/></dataProcessing></dataProcessingList>
<run id="run1" defaultInstrumentConfigurationRef="IC">
<spectrumList count="{count}" defaultDataProcessingRef="dp">
"""

SPECTRUM = """<spectrum index="{index}" id="controllerType=0 controllerNumber=1 scan={scan}" defaultArrayLength="{n}">
<cvParam cvRef="MS" accession="MS:1000511" name="ms level" value="2"/>
<precursorList count="1"><precursor><selectedIonList count="1"><selectedIon>
<cvParam cvRef="MS" accession="MS:1000744" name="selected ion m/z" value="{pepmass}"/>
</selectedIon></selectedIonList></precursor></precursorList>
<binaryDataArrayList count="2">
<binaryDataArray encodedLength="{mz_length}">
<cvParam cvRef="MS" accession="MS:1000523" name="64-bit float" value=""/>
<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression" value=""/>
<cvParam cvRef="MS" accession="MS:1000514" name="m/z array" value=""/>
<binary>{mz}</binary>
</binaryDataArray>
<binaryDataArray encodedLength="{y_length}">
<cvParam cvRef="MS" accession="MS:1000521" name="32-bit float" value=""/>
<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression" value=""/>
<cvParam cvRef="MS" accession="MS:1000515" name="intensity array" value=""/>
<binary>{y}</binary>
</binaryDataArray>
</binaryDataArrayList>
</spectrum>
"""

offsets = []
with open(os.path.join(folder, "mzml", "run1_calibrated.mzML"), "wb") as mzml, \
        open(os.path.join(folder, "mgf", "run1_calibrated.mgf"), "w") as mgf:
    mzml.write(HEADER.format(count=spectra).encode())
    for index in range(spectra):
        scan = index + 1
        mz = sorted(round(rng.uniform(100, 2000), 4) for _ in range(peaks))
        # Intensities a 32-bit float holds exactly, so both files carry the same values.
        y = [struct.unpack("f", struct.pack("f", rng.uniform(1, 1e5)))[0] for _ in range(peaks)]
        pepmass = "%.4f" % rng.uniform(400, 1500)
        mz_text = base64.b64encode(zlib.compress(struct.pack("<%dd" % peaks, *mz))).decode()
        y_text = base64.b64encode(zlib.compress(struct.pack("<%df" % peaks, *y))).decode()
        offsets.append((scan, mzml.tell()))
        mzml.write(SPECTRUM.format(index=index, scan=scan, n=peaks, pepmass=pepmass, mz_length=len(mz_text),
                                   mz=mz_text, y_length=len(y_text), y=y_text).encode())
        mgf.write("BEGIN IONS\nTITLE=run1.%d.%d.2\nPEPMASS=%s\n" % (scan, scan, pepmass))
        mgf.write("".join("%s %s\n" % (repr(m), repr(i)) for m, i in zip(mz, y)))
        mgf.write("END IONS\n")
    mzml.write(b"</spectrumList>\n</run>\n</mzML>\n")
    index_offset = mzml.tell()
    mzml.write(b'<indexList count="1">\n<index name="spectrum">\n')
    for scan, offset in offsets:
        mzml.write(('<offset idRef="controllerType=0 controllerNumber=1 scan=%d">%d</offset>\n'
                    % (scan, offset)).encode())
    mzml.write(b"</index>\n</indexList>\n")
    mzml.write(("<indexListOffset>%d</indexListOffset>\n</indexedmzML>\n" % index_offset).encode())

columns = ["Spectrum", "Spectrum File", "Peptide", "Modified Peptide", "Peptide Length", "Charge", "Retention",
           "Observed Mass", "Calibrated Observed Mass", "Observed M/Z", "Calibrated Observed M/Z",
           "Calculated Peptide Mass", "Calculated M/Z", "Delta Mass", "Expectation", "Hyperscore", "Nextscore",
           "PeptideProphet Probability", "Number of Enzymatic Termini", "Number of Missed Cleavages",
           "Protein Start", "Protein End", "Intensity", "Assigned Modifications", "Observed Modifications",
           "Is Unique", "Protein"]
with open(os.path.join(folder, "psm.tsv"), "w") as table:
    table.write("\t".join(columns) + "\n")
    for scan in range(1, spectra + 1, step):
        cells = [""] * len(columns)
        cells[0] = "run1.%d.%d.2" % (scan, scan)
        cells[2], cells[5], cells[6], cells[12], cells[13] = "PEPTCMK", "2", "600.5", "420.1882", "0.0"
        cells[15], cells[17], cells[23], cells[26] = "20.5", "0.99", "5C(57.0215), 6M(15.9949)", "sp|P1|B"
        table.write("\t".join(cells) + "\n")
