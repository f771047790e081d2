# Sourced by the release checks, in their work folder: a throwaway CA (ca.crt), a code-signing
# certificate it issued (signer.crt, its key signer.key) and the two as a PKCS#12 file with a
# password (signer.p12, password), and the certificate and configuration of a time-stamp server
# of the same CA (tsa.cnf, for timestamp-server).
make_test_pki() {
    local work=$PWD
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj "/CN=Ostrel Test CA" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Ostrel Test Signer" 2>/dev/null
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
    openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -set_serial 2 -days 2 -extfile signer.ext \
        -out signer.crt 2>/dev/null
    printf 'a pass phrase with spaces\n' >password
    openssl pkcs12 -export -inkey signer.key -in signer.crt -certfile ca.crt -passout file:password -out signer.p12

    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' >tsa.ext
    openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=Ostrel Test TSA" 2>/dev/null
    openssl x509 -req -in tsa.csr -CA ca.crt -CAkey ca.key -set_serial 3 -days 2 -extfile tsa.ext -out tsa.crt 2>/dev/null
    echo 01 >tsa.serial
    cat >tsa.cnf <<TSA
[tsa]
default_tsa = test_tsa
[test_tsa]
serial = $work/tsa.serial
signer_cert = $work/tsa.crt
certs = $work/ca.crt
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
TSA
}
