// OpenSSL 3, opened at run time: the engine starts without it, and every operation that needs it
// asks ZVOpenSSLLoad first and reports its own "not found" text when that fails. The entry
// points are looked up by name once; callers reach them through ZVSSL.
#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

// The libcrypto entry points the engine calls.
#define ZV_OPENSSL_CRYPTO_FUNCTIONS(X)                                                                  \
    X(ERR_get_error) X(ERR_peek_error) X(ERR_clear_error) X(ERR_reason_error_string) X(ERR_error_string_n) \
    X(EVP_get_cipherbyname) X(EVP_CIPHER_get_key_length) X(EVP_CIPHER_get_block_size)                 \
    X(EVP_CIPHER_get_iv_length) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) X(EVP_CipherInit_ex)      \
    X(EVP_CIPHER_CTX_set_key_length) X(EVP_CIPHER_CTX_get_key_length) X(EVP_CipherUpdate)              \
    X(EVP_CipherFinal_ex) X(EVP_BytesToKey) X(EVP_md5) X(RAND_bytes) X(RAND_seed) X(OBJ_NAME_do_all_sorted) \
    X(OPENSSL_cleanse) X(OPENSSL_init_crypto) X(BIO_new_mem_buf) X(BIO_free) X(PEM_read_bio_PUBKEY) X(PEM_read_bio_X509_AUX)   \
    X(PEM_read_bio_PrivateKey) X(X509_get_pubkey) X(X509_free) X(EVP_PKEY_free) X(EVP_PKEY_get_base_id) \
    X(EVP_PKEY_get_size) X(EVP_PKEY_CTX_new) X(EVP_PKEY_CTX_free) X(EVP_PKEY_CTX_set_rsa_padding)      \
    X(EVP_PKEY_encrypt_init) X(EVP_PKEY_encrypt) X(EVP_PKEY_decrypt_init) X(EVP_PKEY_decrypt)          \
    X(EVP_PKEY_sign_init) X(EVP_PKEY_sign) X(EVP_PKEY_verify_recover_init) X(EVP_PKEY_verify_recover)    \
    X(X509_get_ext_d2i) X(GENERAL_NAMES_free) X(OPENSSL_sk_num) X(OPENSSL_sk_value)                    \
    X(X509_NAME_get_index_by_NID) X(X509_NAME_get_entry) X(X509_NAME_ENTRY_get_data) X(ASN1_STRING_get0_data) \
    X(ASN1_STRING_length) X(X509_STORE_CTX_get_ex_data) X(X509_STORE_CTX_get_current_cert)   \
    X(X509_STORE_CTX_get_error) X(X509_STORE_CTX_get_error_depth) X(X509_get_issuer_name)               \
    X(X509_get_subject_name) X(X509_NAME_oneline) X(X509_verify_cert_error_string)

// The libssl entry points.
#define ZV_OPENSSL_SSL_FUNCTIONS(X)                                                                     \
    X(TLS_client_method) X(SSL_CTX_new) X(SSL_CTX_free) X(SSL_CTX_set_verify) X(SSL_CTX_set_verify_depth) \
    X(SSL_CTX_load_verify_locations) X(SSL_CTX_set_default_verify_paths) X(SSL_new) X(SSL_free)        \
    X(SSL_set_fd) X(SSL_set_connect_state) X(SSL_connect) X(SSL_read) X(SSL_write) X(SSL_get_error)     \
    X(SSL_shutdown) X(SSL_ctrl) X(SSL_get1_peer_certificate) X(SSL_set_ex_data) \
    X(SSL_get_ex_data) X(SSL_get_ex_data_X509_STORE_CTX_idx) X(SSL_get_verify_result) X(TLS_server_method)    \
    X(SSL_CTX_use_certificate_chain_file) X(SSL_CTX_use_PrivateKey_file) X(SSL_CTX_check_private_key)      \
    X(SSL_CTX_set_default_passwd_cb) X(SSL_set_accept_state) X(SSL_accept)

struct ZVOpenSSLFunctions
{
#define ZV_OPENSSL_MEMBER(name) decltype(&::name) name;
    ZV_OPENSSL_CRYPTO_FUNCTIONS(ZV_OPENSSL_MEMBER)
    ZV_OPENSSL_SSL_FUNCTIONS(ZV_OPENSSL_MEMBER)
#undef ZV_OPENSSL_MEMBER
};

extern ZVOpenSSLFunctions ZVSSL;

// Opens libcrypto and libssl once and looks every entry point up; false (and no entry usable) when the
// library or any entry is missing. Not retried after a failure.
bool ZVOpenSSLLoad();
// " (SSL error: <reason>)" for the first queued error, or nothing when none is queued; the
// queue is emptied either way.
void ZVOpenSSLTakeErrorSuffix(char *buffer, size_t size);
