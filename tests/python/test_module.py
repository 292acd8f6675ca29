from vantorel import _vesk_native


def test_api_version():
    assert _vesk_native.API_VERSION == 1
